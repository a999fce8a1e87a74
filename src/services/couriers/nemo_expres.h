#pragma once

// The Nemo Expres documents as the courier's operations write and read them (the operations are
// the library host's).

#include "services/http/ordered_json.h"

#include <QList>
#include <QString>
#include <utility>

namespace services::couriers {

// An amount as the courier reads it: two decimals and "," as the separator whatever the process
// locale (12.5 -> "12,50", 3 -> "3,00", -0.5 -> "-0,50").
QString nemoAmount(double value);

// A one-element JSON array of an object whose members are these names and string values, in this
// order: `[{"name":"value",...}]`.
QString nemoDocument(const QList<std::pair<QString, QString>> &members);

// The value as compact JSON text, members in their order (a string keeps its quotes).
QString nemoJsonText(const http::JsonNode &value);

// The shipment number of a create answer. Raises CourierError "Eroare de la Nemo: " + the JSON text
// of "messages" for a refusal, + the answer itself for an answer of any other shape.
QString nemoCreatedAwb(const QString &answer);

// The status of a delete answer whose second member is "data". Raises CourierError "Mesaj de
// eroare=" + the first of "messages" for a refusal, + the answer itself for any other shape.
QString nemoDeletedStatus(const QString &answer);

// The status and its date from the first element of the answer's "data". Raises CourierError
// "Eroare continut Mesaj status NemoExpres: " + the answer when there is none.
void nemoReadStatus(const QString &answer, QString &status, QString &statusDate);

} // namespace services::couriers
