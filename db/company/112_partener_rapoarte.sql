-- Partner tables of the smaller windows: commissions by days of late payment, the article groups
-- of the partners' web sites, and the client sheet built on the server for one partner.
set client_encoding = 'UTF8';

-- Commission by the number of days a payment is late.
create table comis_nr_zile_int (
    nr_zile_int     integer primary key,
    proc_comis      double precision,
    discontinued    boolean not null default false
);

-- The article groups of a partner's web site.
create table site_gr_art (
    partener    varchar(100) not null references partener on update cascade on delete cascade,
    gr_art      varchar(30) not null,
    primary key (partener, gr_art)
);

-- The group an article is shown under on a partner's web site: one per article and site.
create table articol_site_gr_art (
    articol     varchar(300) not null references articol on update cascade on delete cascade,
    partener    varchar(100) not null,
    gr_art      varchar(30) not null,
    primary key (articol, partener),
    foreign key (partener, gr_art) references site_gr_art on update cascade
);

create index articol_site_gr_art_site_idx on articol_site_gr_art (partener, gr_art);

-- The client sheet, one set of rows per client program (keyed like data_list,
-- o_data_list_client()): the view fisa_client shows the caller's own rows only.
create table fisa_client_sesiune (
    data_doc        date,
    tip_doc         varchar(7),
    nr_doc          varchar(15),
    val_mon         numeric(18,2),
    data_inc        date,
    tip_doc_inc     varchar(7),
    nr_doc_inc      varchar(15),
    val_mon_inc     numeric(18,2),
    data_sort       date,
    sold            numeric(18,2),
    sort_doc        integer,
    rand            bigint not null,
    client_key      text not null default o_data_list_client(),
    primary key (client_key, rand)
);

create view fisa_client as
select data_doc, tip_doc, nr_doc, val_mon, data_inc, tip_doc_inc, nr_doc_inc, val_mon_inc,
       data_sort, sold, sort_doc, rand
  from fisa_client_sesiune
 where client_key = o_data_list_client();

-- Fills the caller's client sheet of one partner: every document of the partner that is
-- followed by a collection (not cancelled), and under it each amount collected on it, in the
-- order they happened, with the balance after each row. Returns the number of rows.
create function o_fisa_client(ppartener varchar)
returns integer
language plpgsql
as $$
declare
    vkey text := o_data_list_client();
    vnr integer;
begin
    delete from fisa_client_sesiune where client_key = vkey;

    insert into fisa_client_sesiune (data_doc, tip_doc, nr_doc, val_mon, data_inc, tip_doc_inc, nr_doc_inc,
                                     val_mon_inc, data_sort, sold, sort_doc, rand, client_key)
    select x.data_doc, x.tip_doc, x.nr_doc, x.val_mon, x.data_inc, x.tip_doc_inc, x.nr_doc_inc, x.val_mon_inc,
           x.data_sort,
           sum(coalesce(x.val_mon, 0) - coalesce(x.val_mon_inc, 0)) over w,
           x.sort_doc,
           row_number() over w,
           vkey
      from (select d.data_doc, d.tip_doc, d.nr_doc, d.val_mon,
                   null::date as data_inc, null::varchar(7) as tip_doc_inc, null::varchar(15) as nr_doc_inc,
                   null::numeric(18,2) as val_mon_inc, d.data_doc as data_sort, 1 as sort_doc
              from doc d
              join tip_doc t on t.tip_doc = d.tip_doc
             where d.partener = ppartener and t.urm_incasare and d.data_anulare is null
            union all
            select c.data_doc, c.tip_doc, c.nr_doc, null,
                   f.data_doc_fin, f.tip_doc_fin, f.nr_doc_fin, f.val_fin, f.data_doc_fin, 2
              from doc c
              join tip_doc t on t.tip_doc = c.tip_doc
              join doc_fin f on f.data_doc_com = c.data_doc and f.tip_doc_com = c.tip_doc and f.nr_doc_com = c.nr_doc
              join doc i on i.data_doc = f.data_doc_fin and i.tip_doc = f.tip_doc_fin and i.nr_doc = f.nr_doc_fin
             where c.partener = ppartener and t.urm_incasare and c.data_anulare is null
               and i.data_anulare is null) x
    window w as (order by x.data_sort, x.sort_doc, x.data_doc, x.tip_doc, x.nr_doc, x.tip_doc_inc, x.nr_doc_inc
                 rows between unbounded preceding and current row);

    get diagnostics vnr = row_count;
    return vnr;
end;
$$;
