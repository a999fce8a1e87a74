#pragma once

// The text rules of the Fan Courier shipments (the operations are the library host's).

#include <QByteArray>
#include <QString>

namespace services::couriers {

// The text with the Romanian letters ă â î ș ş ț ţ (either case) as plain Latin letters.
QString foldRomanian(const QString &text);

// The town a shipment travels to: "Bucuresti" for the county Bucharest however written
// ("bucuresti", "BUCUREȘTI"), otherwise the town given.
QString fanCourierTown(const QString &county, const QString &town);

// The shipment file's bytes: Windows-1250, ș ț Ș Ț as ş ţ Ş Ţ, letters it lacks as "?".
QByteArray fanCourierFileBytes(const QString &text);

} // namespace services::couriers
