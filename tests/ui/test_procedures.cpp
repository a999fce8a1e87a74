/*
 * Checks two helpers: Hex2TColor, which turns hex colour text into a number, and imgArticol, which
 * shows a named picture on a form and returns an empty string or an error text. The picture tests
 * build real files in temporary folders, then change the process-wide current directory, because
 * imgArticol searches KUV_JPG relative to it. Fatal assertions come only before that change, so a
 * failed one cannot return early and skip restoring the directory.
 */
#include "platform/errors.h"
#include "ui/procedures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using U_procedures::Hex2TColor;
using U_procedures::imgArticol;

TEST(Hex2TColor, SixHexDigitsRedInTheLowestByte)
{
    // The byte order is reversed from the text: "102030" has red 0x10, green 0x20 and blue 0x30,
    // giving 0x302010. Text after the sixth digit is ignored.
    const struct {
        const char *in;
        quint32 out;
    } cases[] = {{"FF0000", 255u},       {"0000FF", 0xFF0000u}, {"00FF00", 0xFF00u},
                 {"102030", 0x302010u},  {"ff8040", 0x4080FFu}, {"0000FFjunk", 0xFF0000u}};
    for (const auto &c : cases)
        EXPECT_EQ(Hex2TColor(QString::fromLatin1(c.in)), c.out) << c.in;
    // The last four entries are six characters long, so a length check alone would accept them;
    // each character must be a hex digit.
    for (const char *bad : {"", "FF00F", "GG0000", "00 000", "+F0000", "0x0000"})
        EXPECT_THROW(Hex2TColor(QString::fromLatin1(bad)), platform::KuvError) << bad;
}

TEST(ImgArticol, PictureFromTheFolderBesideTheCurrentOneWhateverTheExtensionsCase)
{
    // Folder a receives the pictures, while b gets an empty KUV_JPG for the lookup after the
    // directory change.
    QTemporaryDir a, b;
    const QString previous = QDir::currentPath();
    QDir(a.path()).mkdir(QStringLiteral("KUV_JPG"));
    QDir(b.path()).mkdir(QStringLiteral("KUV_JPG"));
    QImage img(8, 6, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(a.path() + QStringLiteral("/KUV_JPG/ART1.jpg"), "JPG"));
    ASSERT_TRUE(img.save(a.path() + QStringLiteral("/KUV_JPG/ART2.JPG"), "JPG"));
    QFile bad(a.path() + QStringLiteral("/KUV_JPG/STRICAT.JPG"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("nu este o imagine");
    bad.close();

    // Widgets need an existing QApplication, which this test does not create. The form owns the
    // label and deletes it.
    QWidget form;
    auto *image = new QLabel(&form);
    image->setObjectName(QStringLiteral("dspImage"));
    QWidget formWithoutImage;

    QDir::setCurrent(a.path());
    const struct {
        const char *name;
        QWidget *form;
        const char *result;
    } cases[] = {
        {"ART1", &form, ""},
        {"ART2", &form, ""},
        {"art2", &form, ""},
        {"LIPSA", &form, "Fisierul nu exista"},
        {"STRICAT", &form, "Fisierul imagine nu poate fi citi de pe disk"},
        {"ART1", &formWithoutImage, "Fisierul imagine nu poate fi citi de pe disk"},
    };
    for (const auto &c : cases) {
        // Clearing drops the previous picture, so an earlier success cannot satisfy the size
        // check.
        image->clear();
        EXPECT_EQ(imgArticol(QString::fromLatin1(c.name), c.form), QString::fromLatin1(c.result)) << c.name;
        if (*c.result == 0) {
            EXPECT_EQ(image->pixmap().size(), QSize(8, 6)) << c.name;
        }
    }
    // The folder is looked up from the current folder at the time of the call.
    QDir::setCurrent(b.path());
    // ART1 exists only under a, so a path remembered from the earlier calls would wrongly find it
    // here.
    EXPECT_EQ(imgArticol(QStringLiteral("ART1"), &form), QStringLiteral("Fisierul nu exista"));
    QDir::setCurrent(previous);
}

TEST(ImgArticol, NamesThatLeaveThePictureFolderFindNoPicture)
{
    // Real pictures lie beside the folder, under it and above it: none of them is reached.
    QTemporaryDir root;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("lucru/KUV_JPG/sub")));
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    for (const char *file : {"lucru/SECRET.JPG", "SUS.JPG", "lucru/KUV_JPG/sub/ART.JPG", "lucru/KUV_JPG/ART.JPG"})
        ASSERT_TRUE(img.save(root.path() + QLatin1Char('/') + QLatin1String(file), "JPG")) << file;

    QWidget form;
    auto *image = new QLabel(&form);
    image->setObjectName(QStringLiteral("dspImage"));
    QDir::setCurrent(root.path() + QStringLiteral("/lucru"));
    // No extension is given, since the lookup supplies it; with one added, this path would match
    // the real SUS.JPG.
    const QString absolute = root.path() + QStringLiteral("/SUS");
    // Seen from lucru/KUV_JPG, "../SECRET" points to lucru/SECRET.JPG and "../../SUS" to SUS.JPG
    // in the root. Backslash and drive forms must fail on every platform.
    for (const QString &name : {QStringLiteral("../SECRET"), QStringLiteral("..\\SECRET"), QStringLiteral("../../SUS"),
                                QStringLiteral("sub/ART"), QStringLiteral("sub\\ART"), absolute,
                                QStringLiteral("C:SUS"), QStringLiteral(".."), QStringLiteral("ART..")}) {
        image->clear();
        EXPECT_EQ(imgArticol(name, &form), QStringLiteral("Fisierul nu exista")) << name.toStdString();
        EXPECT_TRUE(image->pixmap().isNull()) << name.toStdString();
    }
    // The folder's own picture is still shown.
    EXPECT_EQ(imgArticol(QStringLiteral("ART"), &form), QString());
    EXPECT_EQ(image->pixmap().size(), QSize(4, 4));
    QDir::setCurrent(previous);
}
