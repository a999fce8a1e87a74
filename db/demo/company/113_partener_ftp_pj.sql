-- Demo: the FTP accounts of one customer.
set client_encoding = 'UTF8';

insert into partener_ftp_user (partener, user_name, user_pass) values
    ('ALFA COMERȚ SRL', 'alfa_comenzi', 'c0menzi!'),
    ('ALFA COMERȚ SRL', 'alfa_facturi', 'f@cturi');
