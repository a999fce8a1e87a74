#pragma once

// The taxpayer lookup: asks the tax agency's taxpayer service for the record of one fiscal code
// and hands back its JSON answer unread.

#include <QString>

namespace anaf {

// The time-out of the taxpayer request.
int verifAnafTimeoutMs();
void setVerifAnafTimeoutMs(int ms);

// msgStatus: a validation text when nothing was sent; raspunsANAF: the service's answer (UTF-8).
// The address is glUrlANAFContribuabili. Raises the HTTP client's errors, an error with the status
// and the body for a status outside 2xx, and "EROARE - Raspuns ANAF = " + body for an answer that
// is not JSON.
void proc_VerifANAF(QString &msgStatus, QString &raspunsANAF, const QString &pCIF);

} // namespace anaf
