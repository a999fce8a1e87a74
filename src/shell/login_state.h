#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace shell {

// The operator's record of the global unit: only sLang is ever set.
struct TEmitent {
    QString sEmitent;    // at most 100 characters
    QString sParola;     // 20
    QString sPunctLucru; // 50
    QString sLang;       // 15: the interface language; empty means no translation
};

// The platform's zero date-time, the initial value of the accounting dates.
inline QDateTime zeroDateTime() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

// The login state: written by start-up (and the menu's date refresh and show handler), read by all.
// Every initial value is here.
struct LoginState {
    QString glPostgresServer;
    QString glSchema;
    QString glUser;
    QString glUserPsw;
    QString glPort;

    bool glda_nu_adaugare_partener = false;
    bool glda_nu_adaugare_articol = false;
    bool glda_nu_acces_la_politica_pret = false;
    QVariant glPunctLucru = QString();
    int glEmitent_select_zile_doc = 0;

    QDateTime glData_co = zeroDateTime();
    QDateTime glData_co_incep = zeroDateTime();
    QDateTime glData_co_sf = zeroDateTime();
    QDateTime glData_postc = zeroDateTime();

    QString glUrlANAFContribuabili;

    TEmitent glEmitent;
    QString glJas_protocol;
    QString glJas_ip;

    // Declared for the forms that read them; start-up never sets them.
    QString glLang;
    QString glPgClientIP;
    bool glda_nu_schimbare_pl = false;
    bool glda_nu_acces_limita_creditare = false;
    bool glda_nu_traducere_articol = false;

    // "(F)" once a report query was built with choices from the selectors (the listing is filtered).
    QString glRpt_filtrat;
};

LoginState &gl();
// Back to the initial values (a new start-up in the same process, as tests do).
void resetLoginState();

} // namespace shell
