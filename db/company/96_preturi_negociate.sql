-- The negotiated prices are table `partener_articol` (93_cumparari_jurnale.sql).

-- The operator who entered a document (emitent is the one who issued it).
alter table doc add column if not exists operator varchar(100);
