#pragma once

#include "ui/nomenclature_form.h"

namespace masterdata {

// The small nomenclatures that classify partners, the dealer types and the operators' picker.

// Partner groups; a group may have a parent group, chosen from the same table.
class TfrmGr_Partener : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmGr_Partener();
};

// The parent-group picker of the partner groups.
class TfrmGr_partener_sup : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmGr_partener_sup();
};

class TfrmPolitica_Pret : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmPolitica_Pret();
};

// Commissions by the customer's sales volume.
class TfrmComis_volum_vinz_client : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmComis_volum_vinz_client();
};

class TfrmModLivrareMarfa : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmModLivrareMarfa();
};

// The goods-transfer types; read only.
class TfrmTip_transfer_marfa : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmTip_transfer_marfa();
};

class TfrmTip_Dealer : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmTip_Dealer();
};

// The operators; read only, used only to choose.
class TfrmEmitenti : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmEmitenti();
};

// The query of the operators' picker when only commission agents are offered.
inline constexpr const char *commissionAgentsSql = "select * from emitent where este_comisionar order by emitent";

// How a column opens the operators' picker on commission agents only: the picker lists them for
// this call and gets its own list back afterwards, whatever the answer (Ok, cancel, a failed read).
ui::PickerCall commissionAgentsCall();

// A column whose "..." button chooses a commission agent (copies `emitent` into the column).
ui::NomenclatureColumn comisionarColumn(const QString &field, const QString &caption);

void registerPartnerNomenclatures();

} // namespace masterdata
