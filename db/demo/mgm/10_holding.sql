-- Demo: companies of the holding.
set client_encoding = 'UTF8';

insert into holding_firma (firma, holding, den, cod_cci, scv, da_nu_activ, data_intrare, data_iesire) values
    ('kuv1', 'KUV', 'SC Exemplu Distribuție SRL', 'RO12345678', 10, true, '2015-01-01', null),
    ('kuv2', 'KUV', 'SC Exemplu Logistică SRL', 'RO23456789', 20, true, '2018-06-01', null),
    ('kuv3', 'KUV', 'SC Exemplu Retail Brașov SRL', 'RO34567890', 30, false, '2016-01-01', '2022-12-31'),
    ('kuv9', 'ALTUL', 'SC Alt Grup SRL', 'RO99999999', 10, true, '2019-01-01', null);
