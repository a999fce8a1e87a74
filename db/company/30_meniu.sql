-- Menu trees of the applications, their translations and the operators' grants.

create table menukuv (
    menukuv         varchar(50) not null,
    aplicatie       varchar(50) not null references aplicatie on update cascade,
    menukuv_sup     varchar(50),            -- parent item, null for a top-level item
    scv             integer not null default 0,
    discontinued    boolean not null default false,
    primary key (menukuv, aplicatie),
    foreign key (menukuv_sup, aplicatie) references menukuv (menukuv, aplicatie) on update cascade,
    check (menukuv_sup is null or menukuv_sup <> menukuv)
);

create index menukuv_sup_idx on menukuv (aplicatie, menukuv_sup);

create table menukuv_lang (
    menukuv         varchar(50) not null,
    aplicatie       varchar(50) not null,
    lang            varchar(30) not null,
    menukuv_lang    varchar(50) not null,   -- caption in that language
    primary key (menukuv, aplicatie, lang),
    foreign key (menukuv, aplicatie) references menukuv on update cascade on delete cascade
);

create table emitent_menukuv (
    emitent         varchar(100) not null references emitent on update cascade on delete cascade,
    aplicatie       varchar(50) not null,
    menukuv         varchar(50) not null,
    data_acordare   date not null default current_date,
    primary key (emitent, aplicatie, menukuv),
    foreign key (menukuv, aplicatie) references menukuv on update cascade on delete cascade
);

create index emitent_menukuv_menukuv_idx on emitent_menukuv (emitent, menukuv);
