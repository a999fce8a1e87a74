-- Demo: business-intelligence report definitions and the consignment document kind.
set client_encoding = 'UTF8';

insert into raport_bi (raport_bi, view, data_raport, firma, emitent, da_nu_data_incep, da_nu_data_sf,
                       da_nu_grupa_articol, da_nu_articol, da_nu_grupa_partener, da_nu_partener, discontinued) values
    ('BI_Vanzari_Perioada', 'v', current_date - 200, 'SC Exemplu Distribuție SRL', 'KUV',
     true, true, true, true, true, true, false),
    ('BI_Vanzari_Client', 'v', current_date - 150, 'SC Exemplu Distribuție SRL', 'KUV',
     true, true, false, false, false, true, false),
    ('BI_Stoc_Grupe', 'stoc', current_date - 120, 'SC Exemplu Distribuție SRL', 'KUV',
     false, true, true, false, false, false, false),
    ('BI_Topuri_Anuale', null, current_date - 90, 'SC Exemplu Distribuție SRL', 'KUV',
     false, false, false, false, false, false, false),
    ('BI_Vechi_Comisioane', 'c', current_date - 400, 'SC Exemplu Distribuție SRL', 'ANA',
     true, true, false, false, true, false, true);

-- Invoices of goods held in custody for the customer.
insert into tip_doc (tip_doc, den_tip_doc, tip_doc_fel, gr_doc, stoc_iesire, urm_incasare)
values ('FactCus', 'Factură marfă în custodie', 'Custodie', 'Facturi', true, true)
on conflict (tip_doc) do nothing;
