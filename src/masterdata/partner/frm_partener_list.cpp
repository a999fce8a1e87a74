/*
 * Shows the partners in a grid and leads from the current row to the card and to other windows.
 * CautaPartener replaces the dataset's query and reads from the database, while FiltruPartener
 * narrows the rows in the grid; a search switches the filter off until it is applied again.
 * Partners are added in the card and not here, so DetaliuAdaugareClick passes on the current name,
 * or an empty one for a new partner. Other windows are reached by class name through the registry,
 * and pickPartener returns the chosen row as read by the card.
 */
#include "masterdata/partner/frm_partener_list.h"

#include "masterdata/list_search.h"

#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"
#include "ui/radio_group.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;

namespace {

// The columns the list reads, before and after a search.
const char *const listColumns =
    "partener, cod_cci, cod_cci_ro, localit, adr_localitate, adr_cod_iso_judet, adr_cod_iso_tara, da_nu_furnizor, "
    "da_nu_client, da_nu_asigurator, da_nu_intermed_fin, partener_id_ext, da_nu_bugetar, da_nu_destinatar, "
    "da_nu_persoana_juridica, da_nu_platitor_tva, da_nu_deb_cred, da_nu_benef_taxe, tara, adr_judet, "
    "delegat_nume_default, delegat_ci_serie_default, delegat_ci_nr_default, delegat_ci_elib_default, "
    "transport_mijloc_default, transport_nr_default, nr_zile_scadenta_default, gr_partener, cod_partener, "
    "cod_eu_la_partener, da_nu_indexare_inflatie, email_adr, telefon, data_ins, partener_obs";

// The columns a search may look in; nothing else the operator types reaches the query.
const QStringList searchColumns = {u"partener"_s, u"cod_cci"_s};

// The query used until the first search: all partners, active and discontinued alike, in order of
// name.
QString allPartnersSql()
{
    return u"select %1 from partener order by partener"_s.arg(QLatin1String(listColumns));
}

// The pattern is a bound value matched without an escape character: "%" and "_" are wildcards,
// a backslash is a plain character.
QString searchSql(const QString &column, bool discontinued)
{
    // Column names cannot be bound as parameters, so the column is put into the text, and callers
    // must take it from searchColumns. The column is lowered here but the pattern is not, so the
    // caller has to pass it in lower case. A row whose discontinued is null satisfies neither
    // condition and appears under neither status.
    return u"select %1 from partener where lower(%2) like :pattern escape ''%3 order by partener"_s.arg(
        QLatin1String(listColumns), column, discontinued ? u" and discontinued"_s : u" and not discontinued"_s);
}

// Describes the grid as data for the base class. Some columns are read without being listed here,
// such as localit or the delegate's defaults, and a few are listed but start hidden.
ui::NomenclatureSpec partenerSpec()
{
    ui::DatasetSpec data = ui::table(u"partener"_s, allPartnersSql());
    // The grid keeps its editing, so searches and "Query" have to deal with a changed row before
    // they read again.
    data.canInsert = false; // partners are added in the card
    data.canDelete = false;
    // every column as wide as its caption and the first page's values
    auto col = [](const QString &field, const QString &caption, bool visible = true) {
        return ui::NomenclatureColumn{.field = field, .caption = caption, .visible = visible};
    };
    return {
        .className = u"TfrmPartener"_s,
        .caption = u"frmPartener"_s,
        .data = data,
        .columns = {col(u"partener"_s, u"Partener"_s),
                    col(u"cod_cci"_s, u"Cod CCI"_s),
                    col(u"cod_cci_ro"_s, u"Cod CCI in RO"_s),
                    col(u"adr_localitate"_s, u"adr_localitate"_s),
                    col(u"adr_judet"_s, u"Judet"_s),
                    col(u"adr_cod_iso_judet"_s, u"CodISOjud"_s),
                    col(u"gr_partener"_s, u"GrupaPartener"_s),
                    col(u"cod_eu_la_partener"_s, u"CodEuLaPartener"_s),
                    col(u"partener_obs"_s, u"Observatii"_s),
                    col(u"email_adr"_s, u"Email"_s),
                    col(u"telefon"_s, u"Telefon"_s),
                    col(u"partener_id_ext"_s, u"PartenerIDext"_s),
                    col(u"da_nu_furnizor"_s, u"Furnizor"_s),
                    col(u"da_nu_client"_s, u"Client"_s),
                    col(u"da_nu_persoana_juridica"_s, u"PersJuridica"_s),
                    col(u"da_nu_deb_cred"_s, u"DebCred"_s),
                    col(u"tara"_s, u"Tara"_s),
                    col(u"adr_cod_iso_tara"_s, u"CodISO_tara"_s),
                    col(u"data_ins"_s, u"DataIns"_s),
                    col(u"da_nu_asigurator"_s, u"da_nu_asigurator"_s, false),
                    col(u"da_nu_intermed_fin"_s, u"da_nu_intermed_fin"_s, false),
                    col(u"da_nu_bugetar"_s, u"da_nu_bugetar"_s, false),
                    col(u"da_nu_destinatar"_s, u"da_nu_destinatar"_s, false),
                    col(u"da_nu_benef_taxe"_s, u"da_nu_benef_taxe"_s, false),
                    col(u"da_nu_indexare_inflatie"_s, u"da_nu_indexare_inflatie"_s, false)},
        .inactiveFilter = false,
        .filterRow = true,
        .exportButtons = true,
        .searchFocusOnShow = false,
        .handOver = {.cardClass = QString::fromLatin1(partnerCardClass), .param = u"pPartener"_s, .key = u"partener"_s,
                     .emptyWhenNoRow = true},
    };
}

QToolButton *searchPicture(QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setToolTip(u"cauta"_s);
    return b;
}

// Opens a window that works on one partner through its invokable showForPartner(partener).
void showForPartner(const QString &className, const QString &partener)
{
    // The window is known only by its class name, and the method is called by name, so this file
    // does not depend on the window's type. The direct connection runs the method within this
    // call: for a modal window, control returns when it is closed. A window without such a method
    // makes invokeMethod return false, which becomes the second error.
    QWidget *w = ui::FormRegistry::instance().get(className);
    if (!w)
        throw platform::KuvError(u"Fereastra %1 nu exista"_s.arg(className));
    if (!QMetaObject::invokeMethod(w, "showForPartner", Qt::DirectConnection, Q_ARG(QString, partener)))
        throw platform::KuvError(u"Fereastra %1 nu se deschide pentru un partener"_s.arg(className));
}

} // namespace

// Builds the search and filter boxes above the grid, the menu label and the extra buttons. Signals
// are connected at the end, after the first status has been chosen, so setting up the controls
// starts no action.
TfrmPartener::TfrmPartener() : NomenclatureForm(partenerSpec())
{
    // " Cauta ": text, position, column, picture; " Partener ": the status searched.
    auto *top = new QHBoxLayout;
    auto *cautaBox = new QGroupBox(u" Cauta "_s, this);
    auto *cl = new QHBoxLayout(cautaBox);
    m_cauta = new QLineEdit(cautaBox);
    m_cauta->setObjectName(u"cxTextEdit_CautaPartener"_s);
    m_pozitie = new QComboBox(cautaBox);
    m_pozitie->setObjectName(u"cxComboBox_Cauta"_s);
    // The order is part of the search: CautaPartener passes the index, 0 for the start, 1 for the
    // middle and 2 for the end, to searchPattern.
    m_pozitie->addItems({u"Inceput"_s, u"Mijloc"_s, u"Sfarsit"_s});
    m_coloana = new QComboBox(cautaBox);
    m_coloana->setObjectName(u"cxComboBox_Partener"_s);
    // Being editable, the box may contain text that is not a column name, so CautaPartener checks
    // it against searchColumns before using it.
    m_coloana->setEditable(true);
    m_coloana->addItems(searchColumns);
    QToolButton *cautaPicture = searchPicture(cautaBox);
    cl->addWidget(m_cauta, 1);
    cl->addWidget(m_pozitie);
    cl->addWidget(m_coloana);
    cl->addWidget(cautaPicture);
    top->addWidget(cautaBox, 2);

    m_stare = new ui::RadioGroup(u" Partener "_s, {u"Activ"_s, u"Discontinued"_s}, this);
    // Index 0 is "Activ"; CautaPartener compares with 1 to ask for the discontinued partners, so
    // the order of the two captions must stay.
    m_stare->setItemIndex(0);
    top->addWidget(m_stare);

    auto *filtruBox = new QGroupBox(u" Filtru "_s, this);
    auto *fl = new QHBoxLayout(filtruBox);
    fl->addWidget(new QLabel(u"Partener"_s, filtruBox));
    m_filtru = new QLineEdit(filtruBox);
    m_filtru->setObjectName(u"cxTextEdit_FiltruPartener"_s);
    QToolButton *filtruPicture = searchPicture(filtruBox);
    fl->addWidget(m_filtru, 1);
    fl->addWidget(filtruPicture);
    top->addWidget(filtruBox, 1);
    mainLayout()->insertLayout(0, top);

    auto *labels = new QHBoxLayout;
    m_lblSourceForm = new QLabel(this);
    m_lblSourceForm->setObjectName(u"lblSourceForm"_s);
    m_lblMeniu = new QLabel(u" Meniu Alte Functiuni"_s, this);
    m_lblMeniu->setCursor(Qt::PointingHandCursor);
    // A label has no clicked signal, so its mouse events are picked up in eventFilter.
    m_lblMeniu->installEventFilter(this);
    labels->addWidget(m_lblMeniu);
    labels->addStretch(1);
    labels->addWidget(m_lblSourceForm);
    mainLayout()->insertLayout(1, labels);

    // Windows that act on the current row's partner.
    m_menu = new QMenu(this);
    // Adds one menu entry that stays disabled while its window is not registered. The class name
    // and the switch are captured by value, since the action is triggered after the constructor
    // has ended. With onePartner the window is given the current partner; otherwise it is simply
    // shown.
    auto item = [this](const QString &caption, const QString &className, bool onePartner) {
        QAction *a = m_menu->addAction(caption);
        ui::enableWhenRegistered(a, className);
        connect(a, &QAction::triggered, this, [this, className, onePartner] {
            platform::guarded([&] {
                if (onePartner)
                    showForPartner(className, currentPartener());
                else
                    ui::FormRegistry::instance().show(className);
            });
        });
    };
    item(u"RestDeIncasatCurent"_s, u"TfrmRestIncPlCrt"_s, true);
    item(u"FisaClient"_s, u"TfrmFisaClientS"_s, true);
    item(u"ProduseVandute"_s, u"TfrmProduseVandute"_s, true);
    item(u"Corectare da_nu_persoana_juridica"_s, u"TfrmCorectareDaNuPersoanaJuridica"_s, false);
    item(u"ComisioanePeZileIntarziere"_s, u"TfrmComisNrZileInt"_s, false);

    auto button = [this](const QString &caption, auto handler) {
        auto *b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, [this, handler] { platform::guarded([&] { handler(); }); });
        // Counting from the end keeps the buttons in the order of these calls. With 5 items the
        // new one goes to index 3, before the last two; the row then has 6, and the next button
        // goes to index 4, right after it.
        buttonRow()->insertWidget(buttonRow()->count() - 2, b); // before the stretch and "Ok"
        return b;
    };
    m_query = button(u"Query"_s, [this] { QueryClick(); });
    m_detaliu = button(u"Detaliu/Adaugare"_s, [this] { DetaliuAdaugareClick(); });
    ui::enableWhenRegistered(m_detaliu, QString::fromLatin1(partnerCardClass));
    m_exportDate = button(u"Export Date"_s, [] { ui::FormRegistry::instance().show(u"TfrmPartenerExportDate"_s); });
    ui::enableWhenRegistered(m_exportDate, u"TfrmPartenerExportDate"_s);

    // Enter in the texts is theirs, and in the combos it does nothing: it is never "Ok" (see
    // eventFilter).
    m_cauta->installEventFilter(this);
    m_filtru->installEventFilter(this);
    m_pozitie->installEventFilter(this);
    m_coloana->installEventFilter(this);
    connect(cautaPicture, &QToolButton::clicked, this, [this] { platform::guarded([this] { CautaPartener(); }); });
    // Changing the status does not search by itself. It returns the focus to the text, where Enter
    // starts the search.
    connect(m_stare, &ui::RadioGroup::itemIndexChanged, this, [this] { m_cauta->setFocus(); });
    // Filtering at each change of the text is affordable because it works on rows already loaded,
    // while the search above waits for Enter or a click.
    connect(m_filtru, &QLineEdit::textChanged, this, [this] { platform::guarded([this] { FiltruPartener(); }); });
    connect(filtruPicture, &QToolButton::clicked, this, [this] { platform::guarded([this] { FiltruPartener(); }); });
}

// Handles keys for the four search controls and clicks for the menu label. Returning true ends the
// event here; the rest goes to the base class, which may have filters of its own.
bool TfrmPartener::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_cauta || watched == m_filtru)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so
        // both are tested.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            platform::guarded([&] {
                if (watched == m_cauta)
                    CautaPartener();
                else
                    FiltruPartener();
            });
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == m_pozitie || watched == m_coloana)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    // The menu opens when the left button is released, as a button would react, and other mouse
    // buttons are left to the base class.
    if (watched == m_lblMeniu && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        showMenu();
        return true;
    }
    return NomenclatureForm::eventFilter(watched, event);
}

void TfrmPartener::showEvent(QShowEvent *event)
{
    // Nothing is read on show: the list keeps its rows until a search or "Query".
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. The focus and the selected text are then left as the operator had them.
    if (event->spontaneous())
        return;
    m_cauta->setFocus();
    m_cauta->selectAll();
    platform::guarded([] {
        // The registry is asked whether it knows the card before the card is fetched, so an
        // installation without it shows the list normally. The returned pointer is not needed
        // here.
        if (ui::FormRegistry::instance().has(QString::fromLatin1(partnerCardClass)))
            ui::FormRegistry::instance().get(QString::fromLatin1(partnerCardClass));
    });
}

// Gives the name on the current row, or an empty string when there is none. A current row that the
// grid's filter hides counts as none, so actions do not fall on a partner the operator cannot see.
// The const_cast is needed because dataset() is not a const method.
QString TfrmPartener::currentPartener() const
{
    auto *self = const_cast<TfrmPartener *>(this);
    ui::EditableDataset &ds = self->dataset();
    if (!ds.isOpen() || ds.current() < 0 || grid()->engine().positionOf(ds.current()) < 0)
        return {};
    return ds.field(u"partener"_s).toString();
}

void TfrmPartener::CautaPartener()
{
    const QString column = searchColumn(m_coloana->currentText(), searchColumns);
    if (column.isEmpty()) {
        platform::showMessage(QString::fromUtf8(searchColumnMessage));
        return;
    }
    // Lets pending events run on the way out, whether the search succeeds or throws. Locals are
    // destroyed in reverse order, so this one, declared before the hourglass, acts after it has
    // gone. User input is held back, so a click or key press cannot start another search in the
    // meantime.
    struct Settle {
        ~Settle() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    } settle;
    platform::WaitCursor hourglass;
    ui::EditableDataset &ds = dataset();
    // Done before close(), while the changed row still exists, and before the query is replaced,
    // so an error here leaves the list as it was.
    if (ds.isEditing())
        ds.post(); // a changed row is written before the list is read again
    const QString pattern = searchPattern(m_cauta->text(), m_pozitie->currentIndex());
    ds.close();
    // The query is changed while the dataset is closed and takes effect at open(). It stays in
    // place afterwards, so a later "Query" repeats this search and does not return to the full
    // list.
    ds.setSelectSql(searchSql(column, m_stare->itemIndex() == 1));
    // The other half of the comparison that ignores case: searchSql lowers the column, and the
    // pattern is lowered here, so "ABC" also finds "abc".
    ds.setParam(u"pattern"_s, pattern.toLower());
    // the local filter waits until it is applied again
    grid()->setFilterActive(false);
    ds.open();
}

void TfrmPartener::QueryClick()
{
    platform::WaitCursor hourglass;
    ui::EditableDataset &ds = dataset();
    if (ds.isEditing())
        ds.post(); // a changed row is written before the list is read again; a refusal says why
    // An open list is read again with the query it already has. At the first use the dataset is
    // still closed, since nothing is read on show, and has to be opened.
    if (ds.isOpen())
        ds.refresh();
    else
        ds.open();
}

void TfrmPartener::FiltruPartener()
{
    platform::WaitCursor hourglass;
    const QString text = m_filtru->text().trimmed();
    // The text is looked for anywhere in the name: " abc " is trimmed and becomes "%abc%". An
    // empty box gives "%", which matches any name and so brings the rows back.
    const QString pattern = text.isEmpty() ? u"%"_s : u'%' + text + u'%';
    grid()->setFilter({{u"partener"_s, ui::FilterOp::Like, pattern}});
    grid()->setFilterActive(true);
}

// Opens the card on the current partner, in one of two ways. A card with showForPartner loads and
// shows itself; another kind of card must offer a hand-over dataset, which is filled here before
// the card is shown.
void TfrmPartener::DetaliuAdaugareClick()
{
    const QString partener = currentPartener();
    const QString cardClass = QString::fromLatin1(partnerCardClass);
    QWidget *w = nullptr;
    {
        // The inner block ends the hourglass before the card appears, because a modal card would
        // otherwise keep it on screen until closed.
        platform::WaitCursor hourglass;
        w = ui::FormRegistry::instance().get(cardClass);
        if (!w)
            throw platform::KuvError(u"Fereastra %1 nu exista"_s.arg(cardClass));
    }
    // A card that opens itself on a partner (read-only by the operator's right) does so.
    if (w->metaObject()->indexOfMethod("showForPartner(QString)") >= 0) {
        showForPartner(cardClass, partener);
        return;
    }
    // The hand-over interface is separate from QWidget, so the cast crosses from one base to the
    // other. It gives null for a window that does not implement it.
    auto *card = dynamic_cast<ui::HandOverCard *>(w);
    if (!card)
        throw platform::KuvError(u"Fereastra %1 nu exista"_s.arg(cardClass));
    {
        platform::WaitCursor hourglass;
        ui::EditableDataset &ds = card->handOverDataset();
        // The parameter is replaced between close and open, so that the card's query runs for the
        // new partner. An empty name finds no row, which leaves the card ready for adding one.
        ds.close();
        ds.setParam(u"pPartener"_s, partener);
        ds.open();
    }
    // A dialog runs modally and returns here when closed. Any other widget is shown beside the
    // list and raised, in case it was already open behind it.
    if (auto *d = qobject_cast<QDialog *>(w)) {
        d->exec();
    } else {
        w->show();
        w->raise();
    }
}

QPoint TfrmPartener::menuPosition() const
{
    // The horizontal place is counted from the window's left edge, the vertical one from the
    // label's top in screen coordinates: with the window at x = 100, the menu opens at x = 600.
    return {x() + 500, m_lblMeniu->mapToGlobal(QPoint(0, 0)).y()};
}

void TfrmPartener::showMenu()
{
    // popup() returns at once and leaves the menu open; the chosen entry acts through its own
    // triggered signal.
    m_menu->popup(menuPosition());
}

// Lets the operator choose a partner and returns the row by column name. The values come from the
// card's dataset and not from the list's, so they cover the columns of the card's query. No value
// means that no card was handed back; an empty map means that there was a card but no current row
// in it.
std::optional<QVariantMap> pickPartener(QWidget *parent)
{
    ui::HandOverCard *card = pickThroughCard(u"TfrmPartener"_s, QString::fromLatin1(partnerCardClass), parent);
    if (!card)
        return std::nullopt;
    ui::EditableDataset &ds = card->handOverDataset();
    QVariantMap row;
    if (ds.current() >= 0)
        for (int c = 0; c < ds.columnCount(); ++c)
            row.insert(ds.columnName(c), ds.field(ds.columnName(c)));
    return row;
}

void registerPartnerList()
{
    // pickPartener asks for the list under this same name, so the registration has to come before
    // the first pick.
    ui::registerForm<TfrmPartener>(u"TfrmPartener"_s);
}

} // namespace masterdata
