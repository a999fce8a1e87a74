/*
 * A label or list project is read from its JSON file into plain structures that the printing code
 * can use without checking them again. Loading finds the folder and the file, parsing walks the
 * reports in file order, and each report goes either to the table reader or to the geometry and
 * item readers. The first mistake ends the whole load with an error that names the project, so a
 * half-read project never reaches a caller. After that the project only answers lookups of its
 * reports, and the geometry tells where each label lies.
 */
#include "masterdata/article/label_project.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace masterdata {

namespace {

// Used for messages only; the real file is looked up by `findEntry`, whose spelling on disk may
// differ.
QString projectPath(const QString &name) { return u"rpt_kuv/"_s + name; }

// How the messages name a project of a kind: "Proiectul de etichete rpt_kuv/X".
QString projectTitle(LabelProject::Kind kind, const QString &name)
{
    return (kind == LabelProject::Kind::Lists ? u"Proiectul de liste "_s : u"Proiectul de etichete "_s) + projectPath(name);
}

// The lower-case form, for use in the middle of a sentence, where `projectTitle` opens one.
QString projectNoun(LabelProject::Kind kind)
{
    return kind == LabelProject::Kind::Lists ? u"proiectul de liste"_s : u"proiectul de etichete"_s;
}

// An entry of a folder by name, without regard to case; empty when there is none.
QString findEntry(const QDir &dir, const QString &wanted, QDir::Filters filters)
{
    // When several entries differ only in case, the first one listed wins.
    for (const QString &entry : dir.entryList(filters))
        if (entry.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// `project` is the project as the messages name it (projectTitle).
[[noreturn]] void bad(const QString &project, const QString &why)
{
    // Both texts are filled in by one `arg` call, so a percent sign inside the project name or the
    // reason is not taken for a placeholder. Since this never returns, callers go on below it as
    // if the check had passed.
    throw platform::KuvError(u"%1 nu poate fi citit: %2"_s.arg(project, why));
}

QSizeF sizeOf(const QJsonValue &v)
{
    const QJsonArray a = v.toArray();
    // Anything but a two-element array gives the default `QSizeF`, which is -1 x -1 and so not
    // valid. Callers use that to tell a missing size from a given one.
    return a.size() == 2 ? QSizeF(a[0].toDouble(), a[1].toDouble()) : QSizeF();
}

QFont fontOf(const QJsonObject &o)
{
    // A missing font object arrives here as an empty one and gives DejaVu Sans, 8 points, not
    // bold.
    QFont f(o.value(u"family").toString(u"DejaVu Sans"_s));
    f.setPointSizeF(o.value(u"size").toDouble(8));
    f.setBold(o.value(u"bold").toBool(false));
    return f;
}

Qt::Alignment alignOf(const QString &a)
{
    if (a == u"center")
        return Qt::AlignHCenter | Qt::AlignVCenter;
    if (a == u"right")
        return Qt::AlignRight | Qt::AlignVCenter;
    // An unknown or missing alignment counts as left; vertically the text is centred in every
    // case.
    return Qt::AlignLeft | Qt::AlignVCenter;
}

LabelItem itemOf(const QString &project, const QString &report, const QJsonObject &o)
{
    LabelItem item;
    const QString type = o.value(u"type").toString();
    const QJsonArray box = o.value(u"box").toArray();
    // The four numbers are read by index below, so the length has to be checked first.
    if (box.size() != 4)
        bad(project, u"un element al raportului %1 nu are box [x, y, latime, inaltime]"_s.arg(report));
    item.box = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
    item.font = fontOf(o.value(u"font").toObject());
    item.align = alignOf(o.value(u"align").toString());
    const QString fit = o.value(u"fit").toString(u"clip"_s);
    // An unknown `fit` is not an error; it falls back to clipping.
    item.fit = fit == u"shrink" ? LabelItem::Fit::Shrink : fit == u"wrap" ? LabelItem::Fit::Wrap : LabelItem::Fit::Clip;
    item.prefix = o.value(u"prefix").toString();
    item.suffix = o.value(u"suffix").toString();
    const QString format = o.value(u"format").toString();
    if (!format.isEmpty()) {
        const qsizetype dot = format.indexOf(u'.');
        // The decimals are the characters after the point: "0.00" has length 4 and its point at 1,
        // so 4 - 1 - 1 = 2. A format without a point gives 0. Without any format `decimals` stays
        // -1 and the value prints as it is.
        item.decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
    }
    if (type == u"text") {
        item.kind = LabelItem::Kind::Text;
        item.text = o.value(u"text").toString();
    } else if (type == u"field") {
        item.kind = LabelItem::Kind::Field;
        item.field = o.value(u"field").toString();
    } else if (type == u"barcode") {
        item.kind = LabelItem::Kind::Barcode;
        item.field = o.value(u"field").toString(u"cod_bare"_s);
        // The key `text` has two meanings: the fixed string of a text item, but here a switch for
        // the readable line under the bars.
        item.humanReadable = o.value(u"text").toBool(true);
        if (!formats::symbologyFromName(o.value(u"symbology").toString(), &item.symbology))
            bad(project, u"simbologie necunoscuta in raportul %1"_s.arg(report));
    } else {
        bad(project, u"element necunoscut \"%1\" in raportul %2"_s.arg(type, report));
    }
    // Checked after the branches because only they know whether a field is needed; a barcode gets
    // here without one only if the file gives an empty name.
    if (item.kind != LabelItem::Kind::Text && item.field.isEmpty())
        bad(project, u"un element al raportului %1 nu numeste campul"_s.arg(report));
    return item;
}

LabelGeometry geometryOf(const QString &project, const QString &report, const QJsonObject &o)
{
    LabelGeometry g;
    g.label = sizeOf(o.value(u"label"));
    // `isEmpty` also refuses a width or height of zero, which `isValid` alone would let through.
    if (!g.label.isValid() || g.label.isEmpty())
        bad(project, u"raportul %1 nu are marimea etichetei"_s.arg(report));
    const QString kind = o.value(u"kind").toString();
    if (kind == u"roll") {
        g.kind = LabelGeometry::Kind::Roll;
    } else if (kind == u"sheet") {
        g.kind = LabelGeometry::Kind::Sheet;
        g.page = sizeOf(o.value(u"page"));
        g.columns = o.value(u"columns").toInt(0);
        g.rows = o.value(u"rows").toInt(0);
        const QJsonArray margins = o.value(u"margins").toArray();
        // The margins are [left, top] and a missing entry counts as 0, unlike the four margins of
        // a list.
        g.marginLeft = margins.size() > 0 ? margins[0].toDouble() : 0;
        g.marginTop = margins.size() > 1 ? margins[1].toDouble() : 0;
        g.gap = sizeOf(o.value(u"gap"));
        // A missing gap comes back as -1 x -1, which would make neighbouring labels overlap by a
        // millimetre.
        if (!g.gap.isValid())
            g.gap = QSizeF(0, 0);
        // `labelRect` divides by the columns and by the labels per page, so neither count may be
        // below 1.
        if (g.page.isEmpty() || g.columns < 1 || g.rows < 1)
            bad(project, u"raportul %1 nu are foaia, coloanele si randurile"_s.arg(report));
    } else {
        bad(project, u"raportul %1 nu este nici rola, nici foaie"_s.arg(report));
    }
    return g;
}

TableLayout tableOf(const QString &project, const QString &report, const QJsonObject &o)
{
    TableLayout t;
    // Without a `page` key the default of 210 x 297 stays; a page that is given but unusable is an
    // error, not a reason to fall back.
    if (o.contains(u"page")) {
        t.page = sizeOf(o.value(u"page"));
        if (!t.page.isValid() || t.page.isEmpty())
            bad(project, u"lista %1 nu are marimea paginii [latime, inaltime]"_s.arg(report));
    }
    t.landscape = o.value(u"orientation").toString() == u"landscape";
    const QJsonArray margins = o.value(u"margins").toArray();
    // Only a full set of four replaces the default margins of 12 mm, in the order left, top,
    // right, bottom.
    if (margins.size() == 4)
        t.margins = QMarginsF(margins[0].toDouble(), margins[1].toDouble(), margins[2].toDouble(), margins[3].toDouble());
    const QJsonObject heading = o.value(u"heading").toObject();
    t.headingConnection = heading.value(u"connection").toString();
    for (const QJsonValue &line : heading.value(u"lines").toArray())
        t.heading << line.toString();
    // A list without heading lines may leave out the heading connection.
    if (!t.heading.isEmpty() && t.headingConnection.isEmpty())
        bad(project, u"antetul listei %1 nu numeste conexiunea de date"_s.arg(report));
    t.title = o.value(u"title").toString();
    t.subtitle = o.value(u"subtitle").toString();
    t.font = fontOf(o.value(u"font").toObject());
    for (const QJsonValue &v : o.value(u"columns").toArray()) {
        const QJsonObject c = v.toObject();
        TableColumn column;
        column.field = c.value(u"field").toString();
        // The field name stands in only when the caption is missing; an empty caption in the file
        // stays empty.
        column.caption = c.value(u"caption").toString(column.field);
        column.width = c.value(u"width").toDouble(30);
        column.format = c.value(u"format").toString();
        column.align = alignOf(c.value(u"align").toString());
        column.total = c.value(u"total").toBool(false);
        if (column.field.isEmpty() || column.width <= 0)
            bad(project, u"o coloana a listei %1 nu are camp sau latime"_s.arg(report));
        t.columns << column;
    }
    if (t.columns.isEmpty())
        bad(project, u"lista %1 nu are coloane"_s.arg(report));
    for (const QJsonValue &v : o.value(u"groups").toArray()) {
        const QJsonObject g = v.toObject();
        TableGroup group;
        group.field = g.value(u"field").toString();
        // The default captions are themselves templates: for a field `um` they become "{um}" and
        // "Total {um}", filled in later with the group's value.
        group.caption = g.value(u"caption").toString(u"{"_s + group.field + u"}"_s);
        group.subtotal = g.value(u"subtotal").toBool(true);
        group.subtotalCaption = g.value(u"subtotalCaption").toString(u"Total {"_s + group.field + u"}"_s);
        if (group.field.isEmpty())
            bad(project, u"un grup al listei %1 nu numeste campul"_s.arg(report));
        t.groups << group;
    }
    t.totalCaption = o.value(u"totalCaption").toString(u"TOTAL"_s);
    t.totalLine = o.value(u"totalLine").toBool(true);
    return t;
}

} // namespace

QRectF LabelGeometry::labelRect(int index) const
{
    if (kind == Kind::Roll)
        return QRectF(QPointF(0, 0), label);
    // The position in the run is first reduced to a position on the page, then filled row by row.
    // With 3 columns, 2 rows, labels of 60 x 30, gaps of 5 and margins of 10, index 10 is position
    // 4: column 1, row 1, so left 10 + 65 = 75 and top 10 + 35 = 45.
    const int onPage = index % labelsPerPage();
    const int col = onPage % columns;
    const int row = onPage / columns;
    return QRectF(QPointF(marginLeft + col * (label.width() + gap.width()),
                          marginTop + row * (label.height() + gap.height())),
                  label);
}

// This path is built without looking at the disk; `load` searches for the folder itself in any
// case.
QString LabelProject::folder() { return QDir::current().filePath(u"rpt_kuv"_s); }

LabelProject LabelProject::load(const QString &name, Kind kind)
{
    const QString missing = u"%1 nu exista"_s.arg(projectTitle(kind, name));
    const QString dir = findEntry(QDir::current(), u"rpt_kuv"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    if (dir.isEmpty())
        throw platform::KuvError(missing);
    const QString path = findEntry(QDir(dir), name + u".json"_s, QDir::Files);
    QFile file(path);
    // A file that exists but cannot be opened takes the same branch as one that is not there.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        // A layout of the old report designer alone: its engine is not part of this program.
        if (!findEntry(QDir(dir), name + u".rav"_s, QDir::Files).isEmpty())
            throw platform::KuvError(u"%1 este doar un proiect .rav, care nu poate fi listat de acest program (lipseste %2.json)"_s
                                         .arg(projectTitle(kind, name), projectPath(name)));
        throw platform::KuvError(missing);
    }
    return parse(name, file.readAll(), kind);
}

LabelProject LabelProject::parse(const QString &name, const QByteArray &json, Kind kind)
{
    const QString title = projectTitle(kind, name);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        bad(title, error.errorString());
    LabelProject p;
    p.m_name = name;
    p.m_kind = kind;
    // A missing or misspelt `reports` key reads as an empty array and is caught by the check after
    // the loop.
    for (const QJsonValue &v : doc.object().value(u"reports").toArray()) {
        const QJsonObject o = v.toObject();
        LabelReport r;
        r.name = o.value(u"name").toString();
        r.connection = o.value(u"connection").toString();
        // The name comes first because all later messages about this report quote it.
        if (r.name.isEmpty() || r.connection.isEmpty())
            bad(title, u"un raport nu are nume sau conexiune de date"_s);
        // `kind` may be left out for label reports; a list has to say "table".
        const QString reportKind = o.value(u"kind").toString(u"labels"_s);
        if (reportKind == u"table") {
            r.kind = LabelReport::Kind::Table;
            r.table = tableOf(title, r.name, o.value(u"table").toObject());
        } else if (reportKind == u"labels") {
            r.geometry = geometryOf(title, r.name, o.value(u"geometry").toObject());
            for (const QJsonValue &i : o.value(u"items").toArray())
                r.items << itemOf(title, r.name, i.toObject());
        } else {
            bad(title, u"raportul %1 nu este nici de etichete, nici lista"_s.arg(r.name));
        }
        p.m_reports << r;
    }
    if (p.m_reports.isEmpty())
        bad(title, u"nu are niciun raport"_s);
    return p;
}

const LabelReport &LabelProject::report(const QString &reportName) const
{
    // The result points into this project, so the project must outlive its use. Of two reports
    // with the same name the first is returned.
    for (const LabelReport &r : m_reports)
        if (r.name == reportName)
            return r;
    throw platform::KuvError(u"Raportul %1 nu exista in %2 %3"_s.arg(reportName, projectNoun(m_kind), projectPath(m_name)));
}

const LabelReport &LabelProject::reportAt(int index) const
{
    if (index < 0 || index >= m_reports.size())
        throw platform::KuvError(u"%1 nu are raportul cu numarul %2"_s.arg(projectTitle(m_kind, m_name)).arg(index + 1));
    return m_reports[index];
}

} // namespace masterdata
