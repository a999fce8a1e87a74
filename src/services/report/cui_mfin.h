#pragma once

// What the public-finance ministry's fiscal-code page says of one company.

#include <QDate>
#include <QString>

namespace report {

// The outputs of the ministry lookup. The texts are emptied by each lookup; a date the page
// reads "NU" for keeps the value the caller put there.
struct CuiMfinRezultat {
    QString partener;
    QString adresa;
    QString judetul;
    QString nrRegCom;
    QString actAutorizatie;
    QString codPostal;
    QString telefon;
    QString fax;
    QString stareSocietate;
    QString observatiiPrivindSocietateaComerciala;
    QDate dataInregistrariiUltimeiDeclaratii;
    QDate dataUltimeiPrelucrari;
    QDate impozitPeProfit;
    QDate impozitPeVeniturileMicrointreprinderilor;
    QDate accize;
    QDate taxaPeValoareaAdaugata;
    QDate contributiaDeAsigurariSociale;
    QDate contributiaDeAsigurarePentruAccidenteDeMuncaSiBoliProfesionale;
    QDate contributiaDeAsigurariPentruSomaj;
    QDate contributiaAngajatorilorPentruFondulDeGarantarePentruPlataCreantelorSociale;
    QDate contributiaPentruAsigurariDeSanatate;
    QDate contributiiPentruConcediiSiIndemnizatiiDeLaPersoaneJuridiceSauFizice;
    QDate taxaJocuriDeNoroc;
    QDate impozitPeVeniturileDinSalariiSiAsimilateSalariilor;
    QDate impozitPeConstructii;
    QDate impozitLaTiteiulSiLaGazeleNaturaleDinProductiaInterna;
    QDate redeventeMiniereVenituriDinConcesiuniSiInchirieri;
    QDate redeventePetroliere;
    bool esteOk = false;
    QString errMsg;
};

// The ministry's public site ("https://host"); the page is "/infocodfiscal.html".
QString &mfinanteSite();

// The waits of the lookup, in milliseconds (the page may still be loading; the answer may not
// have replaced the form yet).
inline constexpr int cuiMfinRetryMs = 2'500;
inline constexpr int cuiMfinAnswerMs = 3'000;

// The lookup through the form of the page, as a browser submits it.
void cuiMfin(const QString &pCui, CuiMfinRezultat &r);
// The lookup by one request with the code in the address; esteOk is never set.
void cuiMfinNew(const QString &pCui, CuiMfinRezultat &r);

} // namespace report
