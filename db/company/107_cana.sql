-- The articles as they were before the last price transfer from the medicine price list; every
-- transfer replaces it with a full copy of `articol`.
create table articol_copie_cana as select * from articol where false;
