-- Order groups, transport modes, the booking operations and a few travel bookings with their
-- destinations (some spelled in two ways, to be corrected) and their to-do lists.
set client_encoding = 'UTF8';

insert into gr_com_int (gr_com_int, discontinued) values
    ('Turism Europa', false), ('Turism Asia', false), ('Producție', false), ('Vechi', true);

insert into to_do_list_mod_transport (to_do_list_mod_transport, discontinued) values
    ('Autocar', false), ('Avion', false), ('Vapor', true);

insert into to_do_list_tip_op_rezervare (operatie, scv, da_nu_operatie_principala, nr_zile_fata_de_referinta,
                                         da_nu_referinta_data_incep, to_do_list_mod_transport) values
    ('Confirmare hotel', 1, true, -30, true, null),
    ('Bilete avion', 2, true, -21, true, 'Avion'),
    ('Vouchere', 3, false, -7, true, null),
    ('Decont', 4, false, 10, false, null);

insert into com_int (com_int, den_comanda, data_incep, data_sf, gr_com_int, tip_com_int, tara_destinatie,
                     oras_destinatie, to_do_list_mod_transport, nume_hotel, da_nu_returnare_piese_inlocuite,
                     eu_punct_lucru, data_emitere, emitent_com_int) values
    ('REZ-ROMA-01', 'Sejur Roma', current_date + 20, current_date + 27, 'Turism Europa', 'Rezervare', 'Italia',
     'Roma', 'Avion', 'Hotel Colosseo', true, 'Sediu București', current_date - 10, 'KUV'),
    ('REZ-ROMA-02', 'Weekend Roma', current_date + 40, current_date + 43, 'Turism Europa', 'Rezervare', 'italia',
     'Roma ', 'Avion', null, true, 'Sediu București', current_date - 8, 'KUV'),
    ('REZ-PARIS-01', 'Paris de Crăciun', current_date + 9, current_date + 13, 'Turism Europa', 'Rezervare', 'Franța',
     'Paris', 'Autocar', null, true, 'Sediu București', current_date - 30, 'KUV'),
    ('REZ-BKK-01', 'Circuit Thailanda', current_date - 60, current_date - 45, 'Turism Asia', 'Rezervare',
     'Thailanda', 'Bangkok', 'Avion', null, true, 'Sediu București', current_date - 120, 'KUV');

insert into to_do_list_ag_turism_rezervare (com_int, operatie, data_limita_rezolvare, data_rezolvare,
                                            agent_rezolvat, obs) values
    ('REZ-ROMA-01', 'Confirmare hotel', current_date - 10, current_date - 9, 'KUV', null),
    ('REZ-ROMA-01', 'Bilete avion', current_date - 1, null, null, 'două locuri la geam'),
    ('REZ-PARIS-01', 'Vouchere', current_date + 2, null, null, null);

update config_kuv set url_help_to_do_list = 'https://ajutor.example.com/rezervari/operatii';
