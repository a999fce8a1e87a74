#pragma once

// The public company-data service: the registration data of a company by fiscal code, in XML.

#include <QDate>
#include <QString>

namespace lookup {

// What the service says of one company (the partner card's answer fields).
struct CuiOpenApiRaspuns {
    QString raspunsMsgErr;
    QString raspunsCui;
    QString raspunsAdresa;
    QString raspunsLocalitate;
    QString raspunsNume;
    QString raspunsTelefon;
    QString raspunsNrInmatriculare;
    QString raspunsJ;
    QString raspunsNr;
    QDate raspunsData;
    QString raspunsNrAutorizatie;
    QString raspunsJudet;
    bool raspunsPlatitoareTVA = false;
    QString raspunsCodPostal;
};

// The service's base address ("http://host[:port]"); requests go to
// <base>/api/companies/<code>.xml.
QString &openApiBase();
inline constexpr int openApiTimeoutMs = 30'000;

// Fills r from the service's answer for pCui (r starts empty). A failure (no answer, an error
// status, a document that is not XML) sets raspunsMsgErr to "CUI <code> negasit!", shows it and
// ends with a silent abort. A `vat` or a year that does not convert raises the conversion error.
void cuiOpenApi(const QString &pCui, CuiOpenApiRaspuns &r);

// A register number "J40/123/2005" cut at "/": its three parts, missing ones empty.
struct NrInmatriculare {
    QString j;
    QString nr;
    QString an;
};
NrInmatriculare cutNrInmatriculare(const QString &text);

// Romanian letters with diacritics to plain letters (both comma and cedilla forms); other
// characters stay as they are.
QString faraDiacritice(QString text);

} // namespace lookup
