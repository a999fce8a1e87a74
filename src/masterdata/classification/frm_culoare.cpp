/*
 * Adds a colour preview to the grid of article colours. The constructor places a panel above the
 * grid and ties it to the dataset's change of current row; each change turns the row's code into
 * the panel's background. The palette of the panel is the only store of the shown colour.
 */
#include "masterdata/classification/frm_clasificare.h"

#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "ui/nomenclature_decl.h"
#include "ui/procedures.h"

#include <QApplication>
#include <QFrame>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;

namespace {

ui::NomenclatureSpec culoareSpec()
{
    return {
        .className = u"TfrmCuloare"_s,
        .caption = u"frmCuloare"_s,
        .data = {.selectSql = u"select * from articol_culoare"_s, .table = u"articol_culoare"_s, .keys = {u"cod_culoare"_s}},
        .columns = {{.field = u"cod_culoare"_s, .caption = u"CodCuloare"_s, .width = 110},
                    {.field = u"den_culoare"_s, .caption = u"DenumireCuloare"_s, .width = 220},
                    ui::inactiv()},
        .searchColumns = {u"den_culoare"_s, u"cod_culoare"_s},
        .guard = ui::CloseGuardKind::None,
    };
}

} // namespace

TfrmCuloare::TfrmCuloare() : NomenclatureForm(culoareSpec())
{
    m_panel = new QFrame(this);
    m_panel->setObjectName(u"pnlCuloare"_s);
    m_panel->setFrameShape(QFrame::StyledPanel);
    m_panel->setMinimumHeight(36);
    // Without this the panel would not paint its palette's Window colour.
    m_panel->setAutoFillBackground(true);
    QPalette p = m_panel->palette();
    p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    m_panel->setPalette(p);
    // under the search box, above the grid
    mainLayout()->insertWidget(searchBox() ? 1 : 0, m_panel);
    // Connected last, because the preview writes to the panel, which must exist by then.
    connect(&dataset(), &ui::EditableDataset::currentChanged, this, [this] { previewColour(); });
}

QColor TfrmCuloare::panelColour() const
{
    return m_panel->palette().color(QPalette::Window);
}

void TfrmCuloare::previewColour()
{
    platform::WaitCursor hourglass;
    try {
        const ui::EditableDataset &ds = dataset();
        // A closed dataset or no current row counts as an empty code.
        const QString code = ds.isOpen() && ds.current() >= 0 ? ds.field(u"cod_culoare"_s).toString() : QString();
        QColor colour = QApplication::palette().color(QPalette::Button);
        if (!code.trimmed().isEmpty()) {
            // For "FF8000" the result is 0x0080FF: the lowest byte gives red 255, the next green
            // 128, the third blue 0.
            const quint32 c = U_procedures::Hex2TColor(code); // red in the lowest byte
            colour = QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
        }
        QPalette p = m_panel->palette();
        p.setColor(QPalette::Window, colour);
        m_panel->setPalette(p);
    } catch (...) {
        // The panel is written only after the conversion, so an exception there leaves it
        // untouched.
        platform::showMessage(platform::exceptionText(std::current_exception()));
    }
}

} // namespace masterdata
