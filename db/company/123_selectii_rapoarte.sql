-- Partner conversion: an old partner and the partner it was merged into. The reports that group
-- partners by conversion list the new partners as groups and restrict a listing to the old
-- partners of the chosen new ones.
create table if not exists partener_conversie (
    partener_vechi  varchar(100) primary key,
    partener_nou    varchar(100) not null
);

create index if not exists partener_conversie_nou on partener_conversie (partener_nou);
