#pragma once

// Re-pricing of the articles kept in foreign currencies at new exchange rates: the operator types
// a new rate per currency into a work table and the server recomputes the articles' prices.

#include "ui/nomenclature_form.h"

class QPushButton;

namespace masterdata {

// The work table: one row per foreign currency of the articles, with its highest rate. It is a
// temporary table of the window's connection, which the server function finds by its name, so
// every operator re-prices from rows of his own.
inline constexpr const char *createTempArtSql =
    "create temporary table temp_art as select distinct articol.moneda, max(articol.curs_de_schimb) as curs_vechi, "
    "cast(null as float8) as curs_nou from articol group by articol.moneda "
    "having articol.moneda <> 'Lei' and articol.moneda is not null";
// Only the session's own table: a table of that name outside it is never touched.
inline constexpr const char *dropTempArtSql = "drop table if exists pg_temp.temp_art";
inline constexpr const char *actualizarePretMonSql = "select * from o_gen_actualizare_articol_pret_mon()";

inline constexpr const char *commitBeforeUpdateMessage = "Apasati commit sau rollback inainte de actualizare";
inline constexpr const char *updateDoneMessage = "Actualizare incheiata";

class Tfrmarticol_act_pret : public ui::NomenclatureForm {
    Q_OBJECT
public:
    Tfrmarticol_act_pret();

    QPushButton *btnActualizeaza() const { return m_actualizeaza; }
    // "Actualizeaza": the server re-prices at the posted rates.
    void ActualizeazaClick();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QPushButton *m_actualizeaza = nullptr;
};

// Registers the windows that change the prices of many articles at once.
void registerArticlePricingForms();

} // namespace masterdata
