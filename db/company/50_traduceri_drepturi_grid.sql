-- Caption translations, column rights per role and saved grid layouts.

create table den_frm_lang (
    id_den_frm_lang     serial primary key,
    lang                varchar(30) not null,
    den                 varchar(200) not null,     -- caption as designed
    den_lang            varchar(200) not null,     -- caption in that language
    unique (lang, den)
);

-- Visible or hidden grid columns per role, form and table ("-" = the form's main grid).
create table rol_forma_tabela_col (
    rol_win     varchar(50) not null,
    forma_win   varchar(100) not null,
    tabela      varchar(100) not null default '-',
    coloana     varchar(100) not null,
    vizibil     boolean not null default true,
    primary key (rol_win, forma_win, tabela, coloana)
);

-- Saved grid layouts, per grid key; rows belong to the operator who created them.
create table grid_style (
    grid_name           varchar(30) not null,
    style_name          varchar(50),
    data_creare         date not null default current_date,
    emitent             varchar(100) not null,
    grid_style_string   text,
    discontinued        boolean default false,
    grid_style_bytea    bytea,
    grid_style_lo       oid,
    cand_modificare     timestamptz not null default clock_timestamp()
);

create index grid_style_grid_emitent_idx on grid_style (grid_name, emitent, data_creare desc);

create function o_grid_style_cand_modificare() returns trigger
language plpgsql
as $$
begin
    new.cand_modificare := clock_timestamp();
    return new;
end;
$$;

create trigger grid_style_cand_modificare
    before update on grid_style
    for each row execute function o_grid_style_cand_modificare();
