-- Login log of the applications, the log of calls of o_super_login_log_apl
-- and the per-operator summary of the last session.

create table super_login_log_apl (
    id_super_login_log_apl      bigserial primary key,
    utiliz                      varchar(100),
    aplic                       varchar(50),
    actiune                     varchar(20),
    utiliz_editat               varchar(100),
    descriere_actiune           text,
    inf_aditionale_actiune      text,
    cand                        timestamptz not null default clock_timestamp(),
    cine_inet_client_adr        inet default inet_client_addr(),
    cine_inet_client_port       integer default inet_client_port(),
    cine_session_user           text not null default session_user,
    cine_pid                    integer not null default pg_backend_pid()
);

create index super_login_log_apl_utiliz_idx on super_login_log_apl (utiliz, aplic, actiune, cand);

-- Every call of o_super_login_log_apl, with the number of matching log rows
-- (same operator, application and action) that existed when it ran.
create table super_login_log_apl_apel (
    id_super_login_log_apl_apel bigserial primary key,
    utiliz                      varchar(100),
    aplic                       varchar(50),
    actiune                     varchar(20),
    cand                        timestamptz not null default clock_timestamp(),
    nr_randuri_log              integer not null,
    cine_inet_client_adr        inet default inet_client_addr(),
    cine_inet_client_port       integer default inet_client_port()
);

-- Last login and logout per operator and application.
create table super_login_ultim (
    utiliz                  varchar(100) not null,
    aplic                   varchar(50) not null,
    cand_login              timestamptz,
    cand_logout             timestamptz,
    nr_login                integer not null default 0,
    nr_logout               integer not null default 0,
    cine_inet_client_adr    inet,
    cine_inet_client_port   integer,
    primary key (utiliz, aplic)
);

create function o_super_login_log_apl(putiliz text, paplic text, pactiune text)
returns table (id_apel bigint, nr_randuri_log integer)
language plpgsql
as $$
declare
    vnr     integer;
    vid     bigint;
    vacum   timestamptz := clock_timestamp();
begin
    select count(*)::integer into vnr
      from super_login_log_apl l
     where l.utiliz is not distinct from putiliz
       and l.aplic is not distinct from paplic
       and l.actiune is not distinct from pactiune;

    insert into super_login_log_apl_apel (utiliz, aplic, actiune, cand, nr_randuri_log)
    values (putiliz, paplic, pactiune, vacum, vnr)
    returning id_super_login_log_apl_apel into vid;

    if putiliz is not null and paplic is not null then
        if lower(pactiune) = 'in' then
            insert into super_login_ultim as u
                   (utiliz, aplic, cand_login, nr_login, cine_inet_client_adr, cine_inet_client_port)
            values (putiliz, paplic, vacum, 1, inet_client_addr(), inet_client_port())
            on conflict (utiliz, aplic) do update
               set cand_login = excluded.cand_login,
                   nr_login = u.nr_login + 1,
                   cine_inet_client_adr = excluded.cine_inet_client_adr,
                   cine_inet_client_port = excluded.cine_inet_client_port;
        elsif lower(pactiune) = 'out' then
            insert into super_login_ultim as u
                   (utiliz, aplic, cand_logout, nr_logout, cine_inet_client_adr, cine_inet_client_port)
            values (putiliz, paplic, vacum, 1, inet_client_addr(), inet_client_port())
            on conflict (utiliz, aplic) do update
               set cand_logout = excluded.cand_logout,
                   nr_logout = u.nr_logout + 1;
        end if;
    end if;

    id_apel := vid;
    nr_randuri_log := vnr;
    return next;
end;
$$;

-- Sessions: each "in" row lasts until the next "in" or "out" row of the same
-- operator, application, address and port.
create view view_super_login_log_apl_in_out as
select s.utiliz,
       s.aplic,
       s.cine_inet_client_adr,
       s.cine_inet_client_port,
       s.cand as cand_login,
       s.cand_urm as cand_logout
  from (select l.utiliz, l.aplic, l.actiune, l.cine_inet_client_adr, l.cine_inet_client_port, l.cand,
               coalesce(lead(l.cand) over (partition by l.utiliz, l.aplic, l.cine_inet_client_adr, l.cine_inet_client_port
                                           order by l.cand, l.id_super_login_log_apl),
                        'infinity'::timestamptz) as cand_urm
          from super_login_log_apl l
         where l.actiune in ('in', 'out')) s
 where s.actiune = 'in';
