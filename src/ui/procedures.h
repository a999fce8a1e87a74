#pragma once

#include <QString>
#include <QWidget>

namespace U_procedures {

// Shows the article picture "<current folder>/KUV_JPG/<flnName>.JPG" (the extension's case does not
// matter) in the form's image "dspImage". Returns "" on success, else the reason. A name holding a
// path separator, a drive colon or ".." is not a picture of that folder: "Fisierul nu exista".
QString imgArticol(const QString &flnName, QWidget *lclForm);

// Six hexadecimal digits RRGGBB to a colour value $BBGGRR (red in the lowest byte); characters
// after the sixth are ignored. Raises the conversion error on anything else.
quint32 Hex2TColor(const QString &sColor);

} // namespace U_procedures
