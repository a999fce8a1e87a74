/*
 * Holds the two queries that list recorded changes from a given day on, each with the login
 * session it was made in. A session is matched by client address and port and by the moment of the
 * change lying between login and logout, both ends included.
 */
#include "analyses/audit/audit_queries.h"

namespace analyses::audit {

// The left join keeps a change for which no session is found, with utiliz, aplic and the login
// times empty. A change that fits two sessions comes out twice, the earlier login first, so rows
// are not a count of changes.
const char *const TfrmJurnalPartener_Query = R"(
select j.*, s.utiliz, s.aplic, s.cand_login, s.cand_logout
  from jurnal__partener j
  left join view_super_login_log_apl_in_out s
         on s.cine_inet_client_adr = j.cine_inet_client_adr
        and s.cine_inet_client_port = j.cine_inet_client_port
        and j.cand between s.cand_login and s.cand_logout
 where j.cand >= cast(:pDataIncep as date)
 order by j.cand, s.cand_login
)";

// A session lasts from a login to the next login or logout of the same operator, application,
// address and port; one still open never ends.
const char *const TfrmJurnalPoliticaPretClient_Query = R"(
select m.cand, s.utiliz, s.aplic, m.cine_inet_client_adr, m.cine_inet_client_port, m.sql_op,
       m.partener, m.articol, m.pret_client_lei_old, m.pret_client_lei_new,
       s.cand as cand_login, s.cand_urm as cand_logout
  from partener_articol_modif m
  left join (select l.utiliz, l.aplic, l.actiune, l.cine_inet_client_adr, l.cine_inet_client_port, l.cand,
                    coalesce(lead(l.cand) over (partition by l.utiliz, l.aplic, l.cine_inet_client_adr,
                                                             l.cine_inet_client_port
                                                    order by l.cand),
                             'infinity'::timestamptz) as cand_urm
               from super_login_log_apl l
              where l.actiune in ('in', 'out')) s
         on s.actiune = 'in'
        and s.cine_inet_client_adr = m.cine_inet_client_adr
        and s.cine_inet_client_port = m.cine_inet_client_port
        and m.cand between s.cand and s.cand_urm
 where m.cand >= cast(:pDataIncep as date)
 order by m.cand, s.cand
)";

} // namespace analyses::audit
