-- Layouts of the sales analysis ("vanzari"), as the grid-layout store writes them: the grid's own
-- layout text in grid_style_bytea and a blank legacy text. "Vechi" is a row of the earlier kind,
-- with the layout only in grid_style_string: restoring it moves the text into grid_style_bytea.
insert into grid_style (grid_name, style_name, data_creare, emitent, grid_style_string, discontinued, grid_style_bytea)
values
    ('vanzari', 'Pe parteneri', current_date - 10, 'KUV', ' ', false, convert_to($layout${
    "columns": [
        {
            "field": "data_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "tip_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "nr_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "scv",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "tip_doc_fel",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "gr_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "urm_incasare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "urm_plata",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_emitere",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_listare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_anulare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "partener",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_cci",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "tara",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "localit",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "judet",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "gr_partener",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "da_nu_holding",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_ins",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "partener_punct_lucru",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "localit_pl",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "judet_pl",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "zona_pl",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "eu_punct_lucru",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "articol",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_art",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_bare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "um",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "grupa_articol",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "den_grupa_articol",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "producator",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "activitate",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "greutate_neta",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "greutate_bruta",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "volum_colet",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_colet",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "poz_tarifara",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cant",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "pret",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "proc_tva",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "pret_vanz_lei",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "tip_dealer",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tva",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tot",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_subventionata",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "moneda",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "curs",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_lei",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tva_lei",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tot_lei",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_mon_lei",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "moneda_raportare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "curs_raportare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_raportare",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "lot",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_expirare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "loc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "com_int_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "com_int",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "magazie_sursa",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "gr_chelt_ven_postc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conts",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conta",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conts_venit",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conta_venit",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conts_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conta_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "comisionar",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "emitent",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "doc_an",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "doc_luna",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "doc_zi",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_incep_list",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_sf_list",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "den_comanda",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "com_int_sup",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "da_nu_discount",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_imagine",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "grupa_articol_sup",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "proc_discount_aplicat",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_scadenta",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "obs_txt",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "detaliu_articol",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "proc_discont_emitent",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "da_nu_persoana_juridica",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "comisionar_default",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "sediu",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "departament",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tot_rap",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_discont",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_discont_fact",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        }
    ],
    "filter": [
    ],
    "filterActive": true,
    "footerVisible": true,
    "groupBy": [
        "partener"
    ],
    "groupFootersVisible": true,
    "kuvGridLayout": 1,
    "sort": [
        {
            "field": "val_poz_lei",
            "order": "desc"
        }
    ]
}
$layout$, 'UTF8')),
    ('vanzari', 'Pe articole', current_date - 2, 'KUV', ' ', false, convert_to($layout${
    "columns": [
        {
            "field": "data_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "tip_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "nr_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "scv",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "tip_doc_fel",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "gr_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "urm_incasare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "urm_plata",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_emitere",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_listare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_anulare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "partener",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_cci",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "tara",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "localit",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "judet",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "gr_partener",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "da_nu_holding",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_ins",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "partener_punct_lucru",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "localit_pl",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "judet_pl",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "zona_pl",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "eu_punct_lucru",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "articol",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_art",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_bare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "um",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "grupa_articol",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "den_grupa_articol",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "producator",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "activitate",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "greutate_neta",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "greutate_bruta",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "volum_colet",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_colet",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "poz_tarifara",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cant",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "pret",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "proc_tva",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "pret_vanz_lei",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "tip_dealer",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tva",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tot",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_subventionata",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "moneda",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "curs",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_lei",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tva_lei",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tot_lei",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_mon_lei",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "moneda_raportare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "curs_raportare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_raportare",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "lot",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_expirare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "loc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "com_int_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "com_int",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "magazie_sursa",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "gr_chelt_ven_postc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conts",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conta",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conts_venit",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conta_venit",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conts_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conta_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "comisionar",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "emitent",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "doc_an",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "doc_luna",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "doc_zi",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_incep_list",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_sf_list",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "den_comanda",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "com_int_sup",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "da_nu_discount",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_imagine",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "grupa_articol_sup",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "proc_discount_aplicat",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_scadenta",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "obs_txt",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "detaliu_articol",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "proc_discont_emitent",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "da_nu_persoana_juridica",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "comisionar_default",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "sediu",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "departament",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tot_rap",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_discont",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_discont_fact",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        }
    ],
    "filter": [
    ],
    "filterActive": true,
    "footerVisible": true,
    "groupBy": [
        "articol"
    ],
    "groupFootersVisible": true,
    "kuvGridLayout": 1,
    "sort": [
        {
            "field": "cant",
            "order": "desc"
        }
    ]
}
$layout$, 'UTF8')),
    ('vanzari', 'Vechi', current_date - 400, 'KUV', $layout${
    "columns": [
        {
            "field": "data_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "tip_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "nr_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "scv",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "tip_doc_fel",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "gr_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "urm_incasare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "urm_plata",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_emitere",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_listare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_anulare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "partener",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_cci",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "tara",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "localit",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "judet",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "gr_partener",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "da_nu_holding",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_ins",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "partener_punct_lucru",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "localit_pl",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "judet_pl",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "zona_pl",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "eu_punct_lucru",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "articol",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_art",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_bare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "um",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "grupa_articol",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "den_grupa_articol",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "producator",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "activitate",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "greutate_neta",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "greutate_bruta",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "volum_colet",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_colet",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "poz_tarifara",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cant",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "pret",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "proc_tva",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "pret_vanz_lei",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "tip_dealer",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tva",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tot",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_subventionata",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "moneda",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "curs",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_lei",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tva_lei",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tot_lei",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_mon_lei",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "moneda_raportare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "curs_raportare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_raportare",
            "footer": "sum",
            "footerFormat": ",0.00;-,0.00",
            "groupFooter": "sum",
            "groupFooterFormat": ",0.00;-,0.00",
            "visible": true,
            "width": 100
        },
        {
            "field": "lot",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_expirare",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "loc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "com_int_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "com_int",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "magazie_sursa",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "gr_chelt_ven_postc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conts",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conta",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conts_venit",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conta_venit",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conts_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "conta_doc",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "comisionar",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "emitent",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "doc_an",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "doc_luna",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "doc_zi",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_incep_list",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_sf_list",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "den_comanda",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "com_int_sup",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "da_nu_discount",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "cod_imagine",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "grupa_articol_sup",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "proc_discount_aplicat",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "data_scadenta",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "obs_txt",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "detaliu_articol",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "proc_discont_emitent",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "da_nu_persoana_juridica",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "comisionar_default",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "sediu",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "departament",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_poz_tot_rap",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_discont",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        },
        {
            "field": "val_discont_fact",
            "footer": "none",
            "footerFormat": "",
            "groupFooter": "none",
            "groupFooterFormat": "",
            "visible": true,
            "width": 100
        }
    ],
    "filter": [
    ],
    "filterActive": true,
    "footerVisible": true,
    "groupBy": [
        "gr_partener",
        "partener"
    ],
    "groupFootersVisible": false,
    "kuvGridLayout": 1,
    "sort": [
        {
            "field": "data_doc",
            "order": "asc"
        }
    ]
}
$layout$, null, null);
