#pragma once

// The DPD answers as the courier's operations read them (the operations are the library host's).

#include "services/http/ordered_json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <utility>

namespace services::couriers {

// The texts of a query, name and value pairs in order.
using QueryItems = QList<std::pair<QString, QString>>;

// The request address as an error text shows it: every value percent-encoded, the password's
// value (the pair named "password") as "***".
QString dpdShownAddress(const QUrl &address, const QueryItems &items);

// The text of an error object's second member (the courier's message); the whole answer when the
// object has none.
QString dpdErrorText(const http::JsonNode &error, const QString &answer);

// The parcel numbers of a created shipment: the first member of each object of the answer's
// second member. False when that member is not such an array.
bool dpdParcels(const http::JsonNode &answer, QStringList &parcels);

// The shipment number of a pickup answer "Reference" + one sign + number [+ "=" + more]: the answer
// without its first 10 characters, up to its first "=".
QString dpdPickupNumber(const QString &answer);

} // namespace services::couriers
