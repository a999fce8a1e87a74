/*
 * Reads an .xlsx sheet, shows it and copies its rows into a temporary table, from which a second
 * button then works. ImportaClick fixes the order of steps, while the concrete windows supply the
 * column names and the SQL through virtual methods. The table belongs to the pgConn session, so
 * later actions must use that connection and first ask stagingLoaded. The window for producers'
 * codes names its columns after the file's headers and afterwards updates articol from them.
 */
#include "services/imports/sheet_import.h"

#include "db/copy_in.h"
#include "db/dm_kuv.h"
#include "formats/xlsx_reader.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace services::imports {

namespace {

// One replaceable chooser shared by all import windows. While it is empty, askFile falls through
// to the Qt dialog.
SheetImportWindow::OpenDialog &openDialog()
{
    static SheetImportWindow::OpenDialog dialog;
    return dialog;
}

QString askFile(QWidget *parent)
{
    if (const auto &d = openDialog())
        return d(parent);
    return QFileDialog::getOpenFileName(parent, QString(), QString(), u"Fisiere Excel (*.xlsx)"_s);
}

// The server's reserved words: none of them can name a column without quotes.
const QSet<QString> &reservedWords()
{
    // Lower case only, and the lookup is case-sensitive; it works because headers pass through
    // normalisedHeader first, which turns "User" into "user".
    static const QSet<QString> words = {
        u"all"_s, u"analyse"_s, u"analyze"_s, u"and"_s, u"any"_s, u"array"_s, u"as"_s, u"asc"_s,
        u"asymmetric"_s, u"authorization"_s, u"binary"_s, u"both"_s, u"case"_s, u"cast"_s, u"check"_s,
        u"collate"_s, u"collation"_s, u"column"_s, u"concurrently"_s, u"constraint"_s, u"create"_s,
        u"cross"_s, u"current_catalog"_s, u"current_date"_s, u"current_role"_s, u"current_schema"_s,
        u"current_time"_s, u"current_timestamp"_s, u"current_user"_s, u"default"_s, u"deferrable"_s,
        u"desc"_s, u"distinct"_s, u"do"_s, u"else"_s, u"end"_s, u"except"_s, u"false"_s, u"fetch"_s,
        u"for"_s, u"foreign"_s, u"freeze"_s, u"from"_s, u"full"_s, u"grant"_s, u"group"_s, u"having"_s,
        u"ilike"_s, u"in"_s, u"initially"_s, u"inner"_s, u"intersect"_s, u"into"_s, u"is"_s, u"isnull"_s,
        u"join"_s, u"lateral"_s, u"leading"_s, u"left"_s, u"like"_s, u"limit"_s, u"localtime"_s,
        u"localtimestamp"_s, u"natural"_s, u"not"_s, u"notnull"_s, u"null"_s, u"offset"_s, u"on"_s,
        u"only"_s, u"or"_s, u"order"_s, u"outer"_s, u"overlaps"_s, u"placing"_s, u"primary"_s,
        u"references"_s, u"returning"_s, u"right"_s, u"select"_s, u"session_user"_s, u"similar"_s,
        u"some"_s, u"symmetric"_s, u"system_user"_s, u"table"_s, u"tablesample"_s, u"then"_s, u"to"_s,
        u"trailing"_s, u"true"_s, u"union"_s, u"unique"_s, u"user"_s, u"using"_s, u"variadic"_s,
        u"verbose"_s, u"when"_s, u"where"_s, u"window"_s, u"with"_s,
    };
    return words;
}

// Quotation marks inside a name are not doubled, so names must have passed columnNameProblem,
// which refuses them. Quoting also makes the server keep the case, which is why the names have to
// be lower case for the unquoted SQL in UpdateClick to find them.
QString columnList(const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << u"\""_s + c + u"\""_s;
    return quoted.join(u", "_s);
}

} // namespace

QString normalisedHeader(const QString &header)
{
    // "Cod (art), nr" becomes "cod_(art)__nr" and then "cod_art__nr": neighbouring underscores are
    // not merged, and different headers can end up equal.
    QString name = header.toLower();
    name.replace(u' ', u'_').replace(u',', u'_');
    name.remove(u'-').remove(u'(').remove(u')').remove(u'%');
    return name;
}

QString columnNameProblem(const QString &name)
{
    // The emptiness test has to come first, as front() needs a character. Each result is a phrase
    // that completes the message built in stagingColumns.
    if (name.isEmpty())
        return u"este gol"_s;
    if (name.front().isDigit())
        return u"incepe cu o cifra"_s;
    // Letters with diacritics pass, but only the ASCII digits do.
    for (const QChar ch : name)
        if (!(ch.isLetter() || (ch >= u'0' && ch <= u'9') || ch == u'_'))
            return u"contine \"%1\" (sunt permise doar litere, cifre si \"_\")"_s.arg(ch);
    // The server counts bytes and cuts longer names, so two long headers could become one. A
    // letter such as "ă" takes two bytes: 32 of them make 64 and are refused.
    if (name.toUtf8().size() > 63)
        return u"are peste 63 de octeti"_s;
    if (reservedWords().contains(name))
        return u"este un cuvant rezervat"_s;
    return {};
}

ui::SheetTable readSheetFile(const QString &path)
{
    // Goes by the suffix alone, in either case, and before the file is opened.
    if (QFileInfo(path).suffix().compare(u"xlsx"_s, Qt::CaseInsensitive) != 0)
        throw platform::KuvError(u"Se pot importa doar fisiere Excel (.xlsx): %1"_s.arg(QFileInfo(path).fileName()));
    std::vector<QStringList> cells = formats::readXlsxActiveSheetText(path);
    ui::SheetTable table;
    // A sheet without rows gives a table without headers, which both stagingColumns
    // implementations refuse.
    if (cells.empty())
        return table;
    for (const QString &text : cells[0])
        table.headers << (text.isNull() ? u""_s : text);
    const qsizetype columns = table.headers.size();
    table.rows.reserve(cells.size() - 1);
    for (size_t r = 1; r < cells.size(); ++r) {
        QStringList &row = cells[r];
        // The header row sets the width. Under four headers, a row of six cells loses two and a
        // row of two gains two null strings, so every row has a cell for each column.
        if (row.size() > columns)
            row.resize(columns);
        while (row.size() < columns)
            row.append(QString());
        table.rows.push_back(std::move(row));
    }
    return table;
}

// ---------------------------------------------------------------------------------------------

void SheetImportWindow::setOpenDialog(OpenDialog dialog)
{
    openDialog() = std::move(dialog);
}

SheetImportWindow::SheetImportWindow(const QString &className, const QString &cancelMessage, const QString &doneMessage)
    : m_cancelMessage(cancelMessage), m_doneMessage(doneMessage)
{
    // Drops the leading "T" and lowers the next letter: "TfrmImportExcelCodLaProducator" gives
    // "frmImportExcelCodLaProducator".
    const QString instance = className.mid(1, 1).toLower() + className.mid(2);
    setObjectName(instance);
    setWindowTitle(instance);
    resize(900, 560);
    m_layout = new QVBoxLayout(this);
    m_buttons = new QHBoxLayout;
    m_import = new QPushButton(u"Importa Fisier Excel"_s, this);
    m_import->setObjectName(u"btnImportaFisierExcel"_s);
    m_buttons->addWidget(m_import);
    // The stretch holds the buttons to the left; derived windows insert theirs at place 1 to stay
    // in front of it.
    m_buttons->addStretch(1);
    m_layout->addLayout(m_buttons);
    m_view = new ui::SheetView(this);
    m_view->setObjectName(u"SpreadSheet"_s);
    m_layout->addWidget(m_view, 1);
    connect(m_import, &QPushButton::clicked, this, [this] { platform::guarded([this] { ImportaClick(); }); });
}

void SheetImportWindow::ImportaClick()
{
    const QString file = askFile(this);
    // Cancelling ends the import by an exception, so the sheet on display and the earlier staging
    // table both stay.
    if (file.isEmpty())
        throw platform::KuvError(m_cancelMessage);
    platform::WaitCursor hourglass;
    ui::SheetTable sheet = readSheetFile(file);
    // every header is checked before the previous staging is dropped
    const QStringList columns = stagingColumns(sheet);
    // The sheet is moved away here, so the rows below are read back from the view. Since the
    // headers were accepted first, a refused file leaves the old sheet on display.
    m_view->setSheet(std::move(sheet));

    db::CopyRows rows(1000);
    // Cut to the staging columns, because a sheet may be wider than its table and COPY needs
    // exactly as many values as columns.
    for (const QStringList &row : m_view->sheet().rows)
        rows.addRow(row.mid(0, columns.size()));

    db::TdmKUV &dm = db::dmKUV();
    // The drop makes a repeated import possible: the plain create would fail on the table left by
    // the last one.
    dm.exec(db::Conn::pgConn, dropSql());
    dm.exec(db::Conn::pgConn, createSql(columns));
    dm.db().copyIn(db::Conn::pgConn, copySql(columns), rows, [view = m_view](qint64 sent) { view->moveToRow(sent); });
    platform::showMessage(m_doneMessage);
}

bool SheetImportWindow::stagingLoaded(const QString &table)
{
    // to_regclass gives null for an unknown name instead of raising an error. The answer tells
    // only that the table exists, not that it holds rows.
    const bool loaded = db::dmKUV()
                            .query(db::Conn::pgConn, u"select to_regclass(:t) is not null"_s,
                                   {{u"t"_s, u"pg_temp."_s + table}})
                            .value(0, 0)
                            .toBool();
    if (!loaded)
        platform::showMessage(u"Importati mai intai un fisier Excel!"_s);
    return loaded;
}

// ---------------------------------------------------------------------------------------------

TfrmImportExcelCodLaProducator::TfrmImportExcelCodLaProducator()
    : SheetImportWindow(u"TfrmImportExcelCodLaProducator"_s, u"Nu s-a ales nici un fisier..."_s,
                        u"Fisierul Excel a fost importat!"_s)
{
    m_update = new QPushButton(u"Update cod_la_producator"_s, this);
    m_update->setObjectName(u"btnUpdateCodLaProducator"_s);
    buttonRow()->insertWidget(1, m_update);
    connect(m_update, &QPushButton::clicked, this, [this] { platform::guarded([this] { UpdateClick(); }); });
}

QStringList TfrmImportExcelCodLaProducator::stagingColumns(ui::SheetTable &sheet)
{
    if (sheet.headers.isEmpty())
        throw platform::KuvError(u"Prima linie a fisierului nu are capete de coloana."_s);
    QStringList names;
    for (qsizetype i = 0; i < sheet.headers.size(); ++i) {
        const QString name = normalisedHeader(sheet.headers[i]);
        const QString problem = columnNameProblem(name);
        // The number is filled in first and the three texts in one arg call, so that a "%3" within
        // a header is not taken for a placeholder.
        if (!problem.isEmpty())
            throw platform::KuvError(u"Capul de coloana %1 (\"%2\") nu poate fi nume de coloana: \"%3\" %4."_s
                                         .arg(i + 1)
                                         .arg(sheet.headers[i], name, problem));
        // "Cod (art)" and "cod art" both become "cod_art", which the create statement would
        // reject. Each turn adds exactly one name, so the index found is also the position of the
        // earlier header.
        if (const qsizetype first = names.indexOf(name); first >= 0)
            throw platform::KuvError(u"Capetele de coloana %1 si %2 dau acelasi nume de coloana: \"%3\"."_s
                                         .arg(first + 1)
                                         .arg(i + 1)
                                         .arg(name));
        names << name;
    }
    // Done only once all headers have passed; the view then shows the column names actually used.
    sheet.headers = names;
    return names;
}

QString TfrmImportExcelCodLaProducator::dropSql() const
{
    return u"drop table if exists pg_temp.a_upd_codp"_s;
}

QString TfrmImportExcelCodLaProducator::createSql(const QStringList &columns) const
{
    // The separator is turned into the type: "a", "b" becomes "a" text, "b" and the last " text"
    // is added at the end. This relies on names without commas or blanks, which columnNameProblem
    // ensures.
    return u"create temporary table a_upd_codp ("_s + columnList(columns).replace(u", "_s, u" text, "_s) + u" text)"_s;
}

QString TfrmImportExcelCodLaProducator::copySql(const QStringList &columns) const
{
    return u"copy pg_temp.a_upd_codp ("_s + columnList(columns) + u") from stdin"_s;
}

void TfrmImportExcelCodLaProducator::UpdateClick()
{
    // The file must have had the headers articol, detaliu_text and codart. The import does not ask
    // for them, so without them the query below fails on the server.
    if (!stagingLoaded(u"a_upd_codp"_s))
        return;
    db::TdmKUV &dm = db::dmKUV();
    // one article given two codes: the server would keep either, so nothing is written
    const db::RowSet twice = dm.query(db::Conn::pgConn,
                                      u"select detaliu_text from pg_temp.a_upd_codp "
                                      "where articol is not null and articol <> '-' and codart is not null "
                                      "group by detaliu_text having count(distinct codart) > 1 "
                                      "order by detaliu_text limit 1"_s);
    // Only distinct codes count: an article listed twice with the same code passes, one with codes
    // A and B stops the update. The query skips the same rows as the update (articol null or "-",
    // codart null), and the two conditions must stay alike.
    if (twice.rowCount() > 0) {
        platform::showMessage(u"Articolul \"%1\" are mai multe coduri la producator in fisier. Nu s-a updatat nimic."_s
                                  .arg(twice.value(0, 0).toString()));
        return;
    }
    // The file's detaliu_text is matched with the article's name. coalesce lets an article without
    // a code differ from the new one; a plain comparison with null would leave it out. Articles
    // that already have the code are not written again.
    dm.exec(db::Conn::pgConn,
            u"update articol set cod_la_producator = u.codart from pg_temp.a_upd_codp u "
            "where articol.articol = u.detaliu_text and u.articol is not null and u.articol <> '-' "
            "and u.codart is not null and coalesce(articol.cod_la_producator, '') <> u.codart"_s);
    platform::showMessage(u"Datele au fost updatate!"_s);
}

} // namespace services::imports
