-- The public (budget-funded) entities published by the tax agency, by fiscal code, with the date
-- of the publication they come from.

create table anaf_entitati_publice (
    cif             text primary key,
    data_publicare  date
);
