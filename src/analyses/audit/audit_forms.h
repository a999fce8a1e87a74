#pragma once

#include "analyses/base/analysis_form.h"

#include <QWidget>
#include <span>

class QPushButton;

namespace analyses::audit {

// The two journals, declarations alone.
std::span<const AnalysisSpec> auditAnalyses();

// Registers every form of the family in ui::FormRegistry.
void registerAuditForms();

// The launcher of the journals.
class TfrmJurnaleModificari : public QWidget {
    Q_OBJECT
public:
    explicit TfrmJurnaleModificari(QWidget *parent = nullptr);
    QPushButton *btnJurnalParteneri() const { return m_parteneri; }

private:
    QPushButton *m_parteneri = nullptr;
};

} // namespace analyses::audit
