-- The treasury export: its service, the financial document types, invoices that came from the
-- treasury system and the receipts and payments that settle them.

insert into web_service (web_service, wsdl_address, end_point, user_name, passw, obs_ws)
values ('TinaImportDocFin', 'http://127.0.0.1:9/tina/plugins/import.php', null, 'kuv', 'secret', 'treasury import')
on conflict (web_service) do nothing;

insert into tip_doc (tip_doc, den_tip_doc, tip_doc_fel)
values ('Ch_INC', 'Chitanta incasare', 'Chitanta'),
       ('OP_INC', 'Ordin de plata incasat', 'OP'),
       ('CardINC', 'Incasare card', 'Card'),
       ('BO_INC', 'Bilet la ordin incasat', 'BO'),
       ('CEC_INC', 'CEC incasat', 'CEC'),
       ('Ch_PL', 'Chitanta plata', 'Chitanta'),
       ('OP_PL', 'Ordin de plata emis', 'OP'),
       ('CardPL', 'Plata card', 'Card'),
       ('BO_PL', 'Bilet la ordin emis', 'BO'),
       ('CEC_PL', 'CEC emis', 'CEC'),
       ('PVComp', 'Proces verbal de compensare', 'Compensare'),
       ('DI_Casa', 'Dispozitie de incasare', 'Dispozitie'),
       ('DP_Casa', 'Dispozitie de plata', 'Dispozitie')
on conflict (tip_doc) do nothing;

insert into partener (partener, cod_cci, reg_comert_jud, reg_comert_nr, reg_comert_data, da_nu_client, da_nu_furnizor,
                      da_nu_persoana_juridica, tara, localit, adresa, cod_postal_adresa)
values ('A<B>&C', '1234567', 'J12', '345', '2015-04-02', true, true, true, 'RO', 'Cluj-Napoca', 'Str. Lunga 1', '400001'),
       ('Popescu Ion', '1800101123456', null, null, null, true, false, false, 'RO', 'Iasi', 'Str. Florilor 3', '700001')
on conflict (partener) do nothing;

-- Invoices from the treasury system (TINA identifiers) and one of this system's own.
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, data_scadenta, operator, doc_id_ext)
values ('2024-03-01', 'FactCI', 'T100', 'A<B>&C', 'Lei', 100, '2024-03-31', 'Tina', 9001),
       ('2024-03-02', 'FactCI', 'T101', 'A<B>&C', 'Lei', -30, null, 'Tina', 9002),
       ('2024-03-02', 'FactCI', 'T102', 'A<B>&C', 'Lei', 100, '2024-04-01', 'Tina', 9005),
       ('2024-03-01', 'FactFI', 'T200', 'A<B>&C', 'Lei', 250, '2024-04-15', 'Tina', 9003),
       ('2024-03-01', 'FactCI', 'T300', 'Popescu Ion', 'Lei', 40, '2024-03-10', 'Tina', 9004),
       ('2024-03-01', 'FactCI', 'N100', 'A<B>&C', 'Lei', 75, '2024-03-31', 'kuv', null);

-- Receipts and payments: one settling a TINA invoice, one split +100/-30, one settling only this
-- system's invoice, a payment of a TINA supplier invoice and a cash receipt from a person.
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, cont_banca_eu, cont_banca, reprezentind, operator)
values ('2024-03-05', 'OP_INC', '17', 'A<B>&C', 'Lei', 100, 'RO49AAAA1B31007593840000', 'RO09BCYP0000001234567890',
        'Factura T100', 'kuv'),
       ('2024-11-20', 'OP_INC', '18', 'A<B>&C', 'Lei', 70, 'RO49AAAA1B31007593840000', null, 'Facturile T101, T102', 'kuv'),
       ('2024-03-06', 'OP_INC', '19', 'A<B>&C', 'Lei', 75, 'RO49AAAA1B31007593840000', null, 'Factura N100', 'kuv'),
       ('2024-03-07', 'OP_PL', '20', 'A<B>&C', 'Lei', 250, 'RO49AAAA1B31007593840000', null, 'Factura T200', 'kuv'),
       ('2024-03-08', 'Ch_INC', '21', 'Popescu Ion', 'Lei', 40, null, null, 'Factura T300', 'kuv');

insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin, val_com)
values ('2024-03-05', 'OP_INC', '17', '2024-03-01', 'FactCI', 'T100', 100, 100),
       ('2024-11-20', 'OP_INC', '18', '2024-03-02', 'FactCI', 'T102', 100, 100),
       ('2024-11-20', 'OP_INC', '18', '2024-03-02', 'FactCI', 'T101', -30, -30),
       ('2024-03-06', 'OP_INC', '19', '2024-03-01', 'FactCI', 'N100', 75, 75),
       ('2024-03-07', 'OP_PL', '20', '2024-03-01', 'FactFI', 'T200', 250, 250),
       ('2024-03-08', 'Ch_INC', '21', '2024-03-01', 'FactCI', 'T300', 40, 40);

-- A compensation of the supplier invoice against the customer invoice.
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, operator)
values ('2024-03-09', 'PVComp', '5', 'A<B>&C', 'Lei', 0, 'kuv');
insert into doc_comp (data_doc_comp, tip_doc_comp, nr_doc_comp, data_doc_com, tip_doc_com, nr_doc_com, val_com)
values ('2024-03-09', 'PVComp', '5', '2024-03-01', 'FactFI', 'T200', 20),
       ('2024-03-09', 'PVComp', '5', '2024-03-01', 'FactCI', 'T100', 20);
