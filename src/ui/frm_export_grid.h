#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ui {

class DataGrid;
class RadioGroup;

// The export dialog: writes a grid to a file of the chosen type. One instance serves every form
// (frm_Export_Grid()); the caller sets ExpGrid, shows it modally and, on OK, reads sFileName.
// The type and "Expandat" keep the operator's last choice between uses.
class Tfrm_Export_Grid : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_Export_Grid(QWidget *parent = nullptr);

    DataGrid *ExpGrid = nullptr; // the grid to export, set by the caller before each use
    QString sFileName;           // after OK: the file written

    enum Format { Excel, Html, Text, Xml, Csv };
    struct FormatInfo {
        const char *item;      // the radio item
        const char *extension; // without the dot
        const char *word;      // in the failure message
    };
    static const std::array<FormatInfo, 5> &formats();

    // The name the file of a format is written under, for the name chosen in the save dialog:
    // the format's extension in place of the chosen one; text files get ".txt" added first, so
    // "a.txt" becomes "a.txt.txt".
    static QString targetName(const QString &chosen, Format format);

    // The save-file dialog: the chosen name, empty when cancelled. Tests install a stand-in;
    // an empty function restores the file dialog. Returns the previous one.
    using SaveDialog = std::function<QString(QWidget *parent, const QString &filter, const QString &proposed)>;
    static SaveDialog setSaveDialog(SaveDialog dialog);

    RadioGroup *rgTipFisier() const { return m_rgTipFisier; }
    QCheckBox *cbExpandat() const { return m_cbExpandat; }
    QPushButton *btnExporta() const { return m_btnExporta; }
    QPushButton *btnRenunta() const { return m_btnRenunta; }
    QFrame *pnlAnimatie() const { return m_pnlAnimatie; }

    // "E&xporta": asks for the file name and writes the grid; on success the dialog closes with OK
    // and tells the file written, on failure it tells why and stays open.
    void btnExportaClick();

private:
    QGroupBox *m_gbExport = nullptr;
    RadioGroup *m_rgTipFisier = nullptr;
    QCheckBox *m_cbExpandat = nullptr;
    QPushButton *m_btnExporta = nullptr;
    QPushButton *m_btnRenunta = nullptr;
    QFrame *m_pnlAnimatie = nullptr;
};

// The one export dialog of the process, created on first use.
Tfrm_Export_Grid *frm_Export_Grid();

// Opens a file with the program the desktop associates with its type; a shell error raises
// platform::KuvError with the operator's message. Nothing happens for an empty name.
void openExportedFile(QWidget *owner, const QString &fileName);

// The export row of a grid form: "E&xportGrid", the last file written ("Ultimul fisier exportat:"
// and lblExportString) and "&Deschide" to open it.
class ExportBar : public QWidget {
    Q_OBJECT
public:
    explicit ExportBar(QWidget *parent = nullptr, DataGrid *grid = nullptr);

    void setGrid(DataGrid *grid) { m_grid = grid; }
    DataGrid *grid() const { return m_grid; }
    QString lastFile() const;

    QPushButton *btnExportGrid() const { return m_btnExportGrid; }
    QPushButton *btnDeschide() const { return m_btnDeschide; }
    QLabel *lblExportString() const { return m_lblExportString; }
    // The caption "Ultimul fisier exportat:" before the file name; a form may hide it on its own.
    QLabel *lblUltimulFisier() const { return m_lblCaption; }

    // The buttons' handlers (errors propagate; the buttons show them through the default handler).
    void exportGrid();
    void openLastFile();

private:
    DataGrid *m_grid = nullptr;
    QPushButton *m_btnExportGrid = nullptr;
    QLabel *m_lblCaption = nullptr;
    QLabel *m_lblExportString = nullptr;
    QPushButton *m_btnDeschide = nullptr;
};

} // namespace ui
