#include "ui/procedures.h"

#include "platform/convert.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

namespace U_procedures {

QString imgArticol(const QString &flnName, QWidget *lclForm)
{
    // The name is a picture of the folder, never a way out of it: a separator, a drive or a parent
    // step finds no picture.
    if (flnName.contains(QLatin1Char('/')) || flnName.contains(QLatin1Char('\\')) || flnName.contains(QLatin1Char(':'))
        || flnName.contains(QStringLiteral("..")))
        return QStringLiteral("Fisierul nu exista");
    const QString wanted = flnName + QStringLiteral(".JPG");
    const QDir folder(QDir::current().filePath(QStringLiteral("KUV_JPG")));
    // Operators' folders mix ".jpg" and ".JPG": the name is looked up without regard to case.
    QString path = folder.filePath(wanted);
    if (!QFile::exists(path)) {
        path.clear();
        const QStringList entries = folder.entryList(QDir::Files);
        for (const QString &entry : entries)
            if (entry.compare(wanted, Qt::CaseInsensitive) == 0) {
                path = folder.filePath(entry);
                break;
            }
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("Fisierul nu exista");

    QImageReader reader(&file, "JPG");
    const QImage image = reader.read();
    auto *target = lclForm ? lclForm->findChild<QLabel *>(QStringLiteral("dspImage")) : nullptr;
    if (image.isNull() || !target)
        return QStringLiteral("Fisierul imagine nu poate fi citi de pe disk");
    target->setPixmap(QPixmap::fromImage(image));
    return {};
}

quint32 Hex2TColor(const QString &sColor)
{
    auto pair = [&sColor](int at) {
        const QString digits = sColor.mid(at, 2);
        const auto hex = [](QChar c) { return c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')); };
        if (digits.size() < 2 || !hex(digits[0]) || !hex(digits[1]))
            throw platform::KuvError(QStringLiteral("'$%1' is not a valid integer value").arg(digits));
        return platform::strToInt(digits, 16);
    };
    const quint32 red = quint32(pair(0));
    const quint32 green = quint32(pair(2));
    const quint32 blue = quint32(pair(4));
    return red + green * 256 + blue * 65536;
}

} // namespace U_procedures
