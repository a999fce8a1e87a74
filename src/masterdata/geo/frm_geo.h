#pragma once

#include "ui/nomenclature_form.h"

namespace masterdata {

// Zones, counties, localities, countries and the two reference lists.
class TfrmZona : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmZona();
};

class TfrmJudet : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmJudet();
};

class TfrmLocalitate : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmLocalitate();
};

// The reference list of localities; its answer is four fields of the chosen row.
class Tfrmlocalitate_judet_tara : public ui::NomenclatureForm {
    Q_OBJECT
public:
    Tfrmlocalitate_judet_tara();
};

class TfrmTara : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmTara();
    static const char *const helpAddress;
    static const char *const isoAddress;
};

// The ISO country codes of the reference database; read only.
class TfrmIsoTara : public ui::NomenclatureForm {
    Q_OBJECT
public:
    TfrmIsoTara();
};

void registerGeoForms();

} // namespace masterdata
