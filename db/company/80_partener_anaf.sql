-- Partners and the taxpayer records received from the tax agency.

create table partener (
    partener                            varchar(100) primary key,   -- the partner's name
    data_ins                            date not null default current_date,
    discontinued                        boolean not null default false,
    partener_obs                        text,
    partener_id                         bigint,
    partener_id_ext                     bigint,
    cine_ins                            varchar(100),
    -- fiscal data
    cod_cci                             varchar(15),
    atribut_fiscal                      varchar(3),
    reg_comert_jud                      varchar(5),
    reg_comert_nr                       varchar(7),
    reg_comert_data                     date,
    reg_comert_nr_ord                   varchar(30),
    nr_autorizatie_alcool               varchar(30),
    data_e_fact                         date,
    -- partner type
    da_nu_furnizor                      boolean not null default false,
    da_nu_client                        boolean not null default false,
    da_nu_destinatar                    boolean not null default false,
    da_nu_persoana_juridica             boolean not null default true,
    da_nu_producator                    boolean not null default false,
    da_nu_deb_cred                      boolean not null default false,
    da_nu_benef_taxe                    boolean not null default false,
    da_nu_asigurator                    boolean not null default false,
    da_nu_intermed_fin                  boolean not null default false,
    da_nu_platitor_tva                  boolean not null default false,
    da_nu_holding                       boolean not null default false,
    da_nu_indexare_inflatie             boolean not null default false,
    da_nu_afiliat_fiscal                boolean not null default false,
    da_nu_bugetar                       boolean not null default false,
    da_nu_nec_aprov_st                  boolean not null default false,
    da_nu_keyacc                        boolean not null default false,
    -- address
    telefon                             varchar(50),
    email_adr                           varchar(100),
    web_adr                             varchar(50),
    ftp_adr                             varchar(50),
    tara                                varchar(3),
    judet_ro                            varchar(15),
    localit                             varchar(30),
    adresa                              varchar(100),
    adresa_corespondenta                varchar(100),
    strada                              varchar(50),
    nr_strada                           varchar(10),
    bloc                                varchar(10),
    scara                               varchar(5),
    etaj                                varchar(5),
    apt                                 varchar(5),
    sector                              varchar(1),
    cod_postal_adresa                   varchar(6),
    gln                                 varchar(13),
    adr_localitate                      text,
    adr_judet                           text,
    adr_cod_iso_judet                   text,
    adr_cod_iso_tara                    text,
    adr_strada                          text,
    adr_nr_strada                       text,
    adr_adresa                          text,
    -- defaults for documents
    delegat_nume_default                varchar(50),
    delegat_ci_serie_default            varchar(3),
    delegat_ci_nr_default               varchar(25),
    delegat_ci_elib_default             varchar(25),
    transport_mijloc_default            varchar(25),
    transport_nr_default                varchar(25),
    comisionar_default                  varchar(100),
    tip_dealer                          varchar(15),
    nr_zile_scadenta_default            integer,
    comis_volum_vinz_client             varchar(25),
    politica_pret                       varchar(10),
    proc_penaliz_intirziere_default     double precision,
    moneda_default                      varchar(3),
    -- grouping and other
    gr_partener                         varchar(25),
    cod_eu_la_partener                  varchar(25),
    cod_partener                        varchar(25),
    tip_transfer_marfa                  varchar(25),
    mod_livrare_marfa_default           varchar(25),
    cod_cci_ro                          varchar(15),
    procent_nr_zile_expirare_maxim      double precision,
    limita_creditare_de_la_furnizor     double precision,
    limita_creditare_la_client          double precision,
    val_asig_neplata                    double precision,
    nr_zile_intirz_admise               integer,
    data_nastere_autor                  date,
    data_moarte_autor                   date,
    cod_incasare_non_cash               varchar(25),
    tip_benef_taxe                      varchar(25),
    gr_art_contare_client_default       varchar(30),
    gr_art_contare_furnizor_default     varchar(30),
    partener_corect                     varchar(100),
    data_email_confirmare_sold_cl       date,
    data_email_confirmare_sold_furn     date,
    data_email_instiintare_plata        date,
    data_export                         timestamp,
    data_import                         timestamp
);

create index partener_cod_cci_idx on partener (cod_cci);

-- A partner is known by its name: a name of blanks is no name.
alter table partener add constraint partener_nume_completat check (btrim(partener) <> '');

-- Taxpayer records of the last answer parsed by o_anaf_json_orm, one set per client program
-- (keyed like data_list, o_data_list_client()): the view temp_anaf_cui shows the caller's own rows
-- only, so two programs looking up at once never read or remove each other's answer.
create table temp_anaf_cui_sesiune (
    id_temp_anaf_cui            serial primary key,
    cui                         bigint,
    data_interogare             date,
    cod_cci                     varchar(15),    -- "RO" + code when registered for VAT
    denumire                    text,
    denumire_fara_diacritice    varchar(100),   -- also the key of the partner inserted
    adresa                      text,
    nr_reg_com                  text,
    telefon                     text,
    fax                         text,
    cod_postal                  text,
    act                         text,
    stare_inregistrare          text,
    data_inregistrare           date,
    cod_caen                    text,
    iban                        text,
    status_ro_e_factura         boolean,
    data_inreg_ro_e_factura     date,
    organ_fiscal_competent      text,
    forma_de_proprietate        text,
    forma_organizare            text,
    forma_juridica              text,
    scp_tva                     boolean,        -- registered for VAT
    data_inceput_scp_tva        date,
    data_sfarsit_scp_tva        date,
    data_anul_imp_scp_tva       date,
    mesaj_scp_tva               text,
    status_tva_incasare         boolean,        -- VAT at collection
    data_inceput_tva_inc        date,
    data_sfarsit_tva_inc        date,
    data_actualizare_tva_inc    date,
    data_publicare_tva_inc      date,
    tip_act_tva_inc             text,
    status_inactivi             boolean,
    data_inactivare             date,
    data_reactivare             date,
    data_publicare_inactiv      date,
    data_radiere                date,
    status_split_tva            boolean,
    data_inceput_split_tva      date,
    data_anulare_split_tva      date,
    sediu_strada                text,
    sediu_nr_strada             text,
    sediu_localitate            text,
    sediu_cod_localitate        text,
    sediu_judet                 text,
    sediu_cod_judet             text,
    sediu_cod_judet_auto        text,
    sediu_tara                  text,
    sediu_detalii_adresa        text,
    sediu_cod_postal            text,
    domiciliu_strada            text,
    domiciliu_nr_strada         text,
    domiciliu_localitate        text,
    domiciliu_cod_localitate    text,
    domiciliu_judet             text,
    domiciliu_cod_judet         text,
    domiciliu_cod_judet_auto    text,
    domiciliu_tara              text,
    domiciliu_detalii_adresa    text,
    domiciliu_cod_postal        text,
    partener                    varchar(100),   -- partner inserted or updated
    nr_ins                      integer not null default 0,
    nr_upd                      integer not null default 0,
    cand                        timestamptz not null default clock_timestamp(),
    date_anaf                   jsonb,
    client_key                  text not null default o_data_list_client()
);

create index temp_anaf_cui_sesiune_client_idx on temp_anaf_cui_sesiune (client_key);

-- The public shape: every column but the key, the caller's rows only (updatable through the view).
do $$
begin
    execute 'create view temp_anaf_cui as select '
         || (select string_agg(quote_ident(column_name), ', ' order by ordinal_position)
               from information_schema.columns
              where table_schema = current_schema() and table_name = 'temp_anaf_cui_sesiune'
                and column_name <> 'client_key')
         || ' from temp_anaf_cui_sesiune where client_key = o_data_list_client()';
end;
$$;

-- Romanian letters with diacritics (comma and cedilla forms) to plain letters.
create function o_fara_diacritice(ptext text)
returns text
language sql
immutable
as $$
    select translate(ptext, 'ĂÂÎȘŞȚŢăâîșşțţ', 'AAISSTTaaisstt')
$$;

-- Dates of the answer: "yyyy-mm-dd" (optionally followed by a time); anything else is null.
create function o_anaf_data(ptext text)
returns date
language sql
immutable
as $$
    select case when ptext ~ '^\d{4}-\d{2}-\d{2}' then substr(ptext, 1, 10)::date end
$$;

create function o_anaf_bool(ptext text)
returns boolean
language sql
immutable
as $$
    select case when lower(trim(ptext)) in ('true', 't', '1', 'da') then true
                when lower(trim(ptext)) in ('false', 'f', '0', 'nu') then false
           end
$$;

-- Text of an answer field; empty text is null.
create function o_anaf_text(pval jsonb)
returns text
language sql
immutable
as $$
    select nullif(trim(case when jsonb_typeof(pval) = 'string' then pval #>> '{}'
                            when jsonb_typeof(pval) in ('number', 'boolean') then pval::text
                       end), '')
$$;

-- Parses the taxpayer service's answer
--   {"cod":200, "message":"SUCCESS", "found":[{...}], "notFound":[...]}
-- into temp_anaf_cui (its previous rows are removed). The records of "found" may
-- be grouped (date_generale, inregistrare_scop_Tva, inregistrare_RTVAI,
-- stare_inactiv, inregistrare_SplitTVA, adresa_sediu_social,
-- adresa_domiciliu_fiscal) or flat. With pinsupdpartener the partners with the
-- same fiscal code (with or without "RO") are updated, or a new partner is
-- inserted under the name without diacritics.
create function o_anaf_json_orm(praspunsanaf text, pinsupdpartener boolean)
returns table (nr_gasite integer, nr_negasite integer, nr_parteneri_inserati integer, nr_parteneri_actualizati integer)
language plpgsql
as $$
declare
    vj          jsonb;
    vfound      jsonb;
    r           record;
    vnume       varchar(100);
    vupd        integer;
    vtot_ins    integer := 0;
    vtot_upd    integer := 0;
    vjud        text;
    vnr         text;
    vjudet      text;
begin
    delete from temp_anaf_cui;

    begin
        vj := praspunsanaf::jsonb;
    exception when others then
        raise exception 'Raspuns ANAF invalid (nu este JSON): %', left(coalesce(praspunsanaf, ''), 500);
    end;

    vfound := case when jsonb_typeof(vj -> 'found') = 'array' then vj -> 'found' else '[]'::jsonb end;

    insert into temp_anaf_cui (
        cui, data_interogare, denumire, adresa, nr_reg_com, telefon, fax, cod_postal, act,
        stare_inregistrare, data_inregistrare, cod_caen, iban, status_ro_e_factura, data_inreg_ro_e_factura,
        organ_fiscal_competent, forma_de_proprietate, forma_organizare, forma_juridica,
        scp_tva, data_inceput_scp_tva, data_sfarsit_scp_tva, data_anul_imp_scp_tva, mesaj_scp_tva,
        status_tva_incasare, data_inceput_tva_inc, data_sfarsit_tva_inc, data_actualizare_tva_inc,
        data_publicare_tva_inc, tip_act_tva_inc,
        status_inactivi, data_inactivare, data_reactivare, data_publicare_inactiv, data_radiere,
        status_split_tva, data_inceput_split_tva, data_anulare_split_tva,
        sediu_strada, sediu_nr_strada, sediu_localitate, sediu_cod_localitate, sediu_judet, sediu_cod_judet,
        sediu_cod_judet_auto, sediu_tara, sediu_detalii_adresa, sediu_cod_postal,
        domiciliu_strada, domiciliu_nr_strada, domiciliu_localitate, domiciliu_cod_localitate, domiciliu_judet,
        domiciliu_cod_judet, domiciliu_cod_judet_auto, domiciliu_tara, domiciliu_detalii_adresa, domiciliu_cod_postal,
        date_anaf)
    select nullif(regexp_replace(coalesce(o_anaf_text(g -> 'cui'), ''), '\D', '', 'g'), '')::bigint,
           o_anaf_data(o_anaf_text(g -> 'data')),
           o_anaf_text(g -> 'denumire'),
           o_anaf_text(g -> 'adresa'),
           o_anaf_text(g -> 'nrRegCom'),
           o_anaf_text(g -> 'telefon'),
           o_anaf_text(g -> 'fax'),
           o_anaf_text(g -> 'codPostal'),
           o_anaf_text(g -> 'act'),
           o_anaf_text(g -> 'stare_inregistrare'),
           o_anaf_data(o_anaf_text(g -> 'data_inregistrare')),
           o_anaf_text(g -> 'cod_CAEN'),
           o_anaf_text(g -> 'iban'),
           o_anaf_bool(o_anaf_text(g -> 'statusRO_e_Factura')),
           o_anaf_data(o_anaf_text(g -> 'data_inreg_Reg_RO_e_Factura')),
           o_anaf_text(g -> 'organFiscalCompetent'),
           o_anaf_text(g -> 'forma_de_proprietate'),
           o_anaf_text(g -> 'forma_organizare'),
           o_anaf_text(g -> 'forma_juridica'),
           o_anaf_bool(o_anaf_text(tva -> 'scpTVA')),
           o_anaf_data(o_anaf_text(per -> 'data_inceput_ScpTVA')),
           o_anaf_data(o_anaf_text(per -> 'data_sfarsit_ScpTVA')),
           o_anaf_data(o_anaf_text(per -> 'data_anul_imp_ScpTVA')),
           o_anaf_text(per -> 'mesaj_ScpTVA'),
           o_anaf_bool(o_anaf_text(inc -> 'statusTvaIncasare')),
           o_anaf_data(o_anaf_text(inc -> 'dataInceputTvaInc')),
           o_anaf_data(o_anaf_text(inc -> 'dataSfarsitTvaInc')),
           o_anaf_data(o_anaf_text(inc -> 'dataActualizareTvaInc')),
           o_anaf_data(o_anaf_text(inc -> 'dataPublicareTvaInc')),
           o_anaf_text(inc -> 'tipActTvaInc'),
           o_anaf_bool(o_anaf_text(ina -> 'statusInactivi')),
           o_anaf_data(o_anaf_text(ina -> 'dataInactivare')),
           o_anaf_data(o_anaf_text(ina -> 'dataReactivare')),
           o_anaf_data(o_anaf_text(ina -> 'dataPublicare')),
           o_anaf_data(o_anaf_text(ina -> 'dataRadiere')),
           o_anaf_bool(o_anaf_text(spl -> 'statusSplitTVA')),
           o_anaf_data(o_anaf_text(spl -> 'dataInceputSplitTVA')),
           o_anaf_data(o_anaf_text(spl -> 'dataAnulareSplitTVA')),
           o_anaf_text(sed -> 'sdenumire_Strada'),
           o_anaf_text(sed -> 'snumar_Strada'),
           o_anaf_text(sed -> 'sdenumire_Localitate'),
           o_anaf_text(sed -> 'scod_Localitate'),
           o_anaf_text(sed -> 'sdenumire_Judet'),
           o_anaf_text(sed -> 'scod_Judet'),
           o_anaf_text(sed -> 'scod_JudetAuto'),
           o_anaf_text(sed -> 'stara'),
           o_anaf_text(sed -> 'sdetalii_Adresa'),
           o_anaf_text(sed -> 'scod_Postal'),
           o_anaf_text(dom -> 'ddenumire_Strada'),
           o_anaf_text(dom -> 'dnumar_Strada'),
           o_anaf_text(dom -> 'ddenumire_Localitate'),
           o_anaf_text(dom -> 'dcod_Localitate'),
           o_anaf_text(dom -> 'ddenumire_Judet'),
           o_anaf_text(dom -> 'dcod_Judet'),
           o_anaf_text(dom -> 'dcod_JudetAuto'),
           o_anaf_text(dom -> 'dtara'),
           o_anaf_text(dom -> 'ddetalii_Adresa'),
           o_anaf_text(dom -> 'dcod_Postal'),
           f
      from jsonb_array_elements(vfound) with ordinality as e(f, nr)
     cross join lateral (
            select case when jsonb_typeof(f -> 'date_generale') = 'object' then f -> 'date_generale' else f end as g,
                   case when jsonb_typeof(f -> 'inregistrare_scop_Tva') = 'object' then f -> 'inregistrare_scop_Tva' else f end as tva,
                   case when jsonb_typeof(f -> 'inregistrare_RTVAI') = 'object' then f -> 'inregistrare_RTVAI' else f end as inc,
                   case when jsonb_typeof(f -> 'stare_inactiv') = 'object' then f -> 'stare_inactiv' else f end as ina,
                   case when jsonb_typeof(f -> 'inregistrare_SplitTVA') = 'object' then f -> 'inregistrare_SplitTVA' else f end as spl,
                   case when jsonb_typeof(f -> 'adresa_sediu_social') = 'object' then f -> 'adresa_sediu_social' else f end as sed,
                   case when jsonb_typeof(f -> 'adresa_domiciliu_fiscal') = 'object' then f -> 'adresa_domiciliu_fiscal' else f end as dom
         ) x
     -- the current VAT period: the one that started last (flat records carry it directly)
     cross join lateral (
            select coalesce(
                     (select p
                        from jsonb_array_elements(case when jsonb_typeof(x.tva -> 'perioade_TVA') = 'array'
                                                       then x.tva -> 'perioade_TVA' else '[]'::jsonb end) as pp(p)
                       order by o_anaf_data(o_anaf_text(p -> 'data_inceput_ScpTVA')) desc nulls last
                       limit 1),
                     x.tva) as per
         ) y
     where jsonb_typeof(f) = 'object'
     order by e.nr;

    update temp_anaf_cui t
       set cod_cci = case when t.cui is null then null
                          when coalesce(t.scp_tva, false) then 'RO' || t.cui
                          else t.cui::text end,
           denumire_fara_diacritice = left(trim(o_fara_diacritice(t.denumire)), 100);

    if coalesce(pinsupdpartener, false) then
        for r in select * from temp_anaf_cui t
                  where t.cui is not null and t.denumire_fara_diacritice is not null
                  order by t.id_temp_anaf_cui
        loop
            vjud := substring(upper(r.nr_reg_com) from '^\s*([A-Z]\d{1,2})\s*/');
            vnr  := substring(r.nr_reg_com from '^\s*[A-Za-z]\d{1,2}\s*/\s*(\d+)');
            -- "MUNICIPIUL BUCURESTI" is kept as "BUCURESTI"
            vjudet := left(regexp_replace(o_fara_diacritice(r.sediu_judet), '^\s*MUNICIPIUL\s+', '', 'i'), 15);

            update partener p
               set cod_cci             = r.cod_cci,
                   da_nu_platitor_tva  = coalesce(r.scp_tva, p.da_nu_platitor_tva),
                   da_nu_persoana_juridica = true,
                   adresa              = coalesce(left(r.adresa, 100), p.adresa),
                   localit             = coalesce(left(o_fara_diacritice(r.sediu_localitate), 30), p.localit),
                   judet_ro            = coalesce(vjudet, p.judet_ro),
                   strada              = coalesce(left(r.sediu_strada, 50), p.strada),
                   nr_strada           = coalesce(left(r.sediu_nr_strada, 10), p.nr_strada),
                   cod_postal_adresa   = coalesce(left(coalesce(r.sediu_cod_postal, r.cod_postal), 6), p.cod_postal_adresa),
                   telefon             = coalesce(left(r.telefon, 50), p.telefon),
                   reg_comert_jud      = coalesce(vjud, p.reg_comert_jud),
                   reg_comert_nr       = coalesce(left(vnr, 7), p.reg_comert_nr),
                   reg_comert_data     = coalesce(r.data_inregistrare, p.reg_comert_data),
                   data_e_fact         = coalesce(r.data_inreg_ro_e_factura, p.data_e_fact),
                   tara                = coalesce(p.tara, 'RO'),
                   adr_localitate      = coalesce(r.sediu_localitate, p.adr_localitate),
                   adr_judet           = coalesce(r.sediu_judet, p.adr_judet),
                   adr_cod_iso_judet   = coalesce('RO-' || r.sediu_cod_judet_auto, p.adr_cod_iso_judet),
                   adr_cod_iso_tara    = 'RO',
                   adr_strada          = coalesce(r.sediu_strada, p.adr_strada),
                   adr_nr_strada       = coalesce(r.sediu_nr_strada, p.adr_nr_strada),
                   adr_adresa          = coalesce(r.adresa, p.adr_adresa)
             where p.cod_cci in (r.cui::text, 'RO' || r.cui);
            get diagnostics vupd = row_count;

            if vupd > 0 then
                update temp_anaf_cui t
                   set nr_upd = vupd,
                       partener = (select min(p.partener) from partener p where p.cod_cci = r.cod_cci)
                 where t.id_temp_anaf_cui = r.id_temp_anaf_cui;
                vtot_upd := vtot_upd + vupd;
            else
                vnume := r.denumire_fara_diacritice;
                if exists (select 1 from partener p where p.partener = vnume) then
                    -- another partner already has the name: keep both apart by the code
                    vnume := left(vnume, 100 - length(r.cui::text) - 3) || ' (' || r.cui || ')';
                end if;

                insert into partener (partener, data_ins, cine_ins, cod_cci, da_nu_persoana_juridica,
                                      da_nu_platitor_tva, tara, judet_ro, localit, adresa, strada, nr_strada,
                                      cod_postal_adresa, telefon, reg_comert_jud, reg_comert_nr, reg_comert_data,
                                      data_e_fact, adr_localitate, adr_judet, adr_cod_iso_judet, adr_cod_iso_tara,
                                      adr_strada, adr_nr_strada, adr_adresa)
                values (vnume, current_date, 'ANAF', r.cod_cci, true,
                        coalesce(r.scp_tva, false), 'RO',
                        vjudet, left(o_fara_diacritice(r.sediu_localitate), 30),
                        left(r.adresa, 100), left(r.sediu_strada, 50), left(r.sediu_nr_strada, 10),
                        left(coalesce(r.sediu_cod_postal, r.cod_postal), 6), left(r.telefon, 50),
                        vjud, left(vnr, 7), r.data_inregistrare,
                        r.data_inreg_ro_e_factura, r.sediu_localitate, r.sediu_judet,
                        'RO-' || r.sediu_cod_judet_auto, 'RO',
                        r.sediu_strada, r.sediu_nr_strada, r.adresa);

                update temp_anaf_cui t
                   set nr_ins = 1,
                       partener = vnume,
                       denumire_fara_diacritice = vnume
                 where t.id_temp_anaf_cui = r.id_temp_anaf_cui;
                vtot_ins := vtot_ins + 1;
            end if;
        end loop;
    end if;

    nr_gasite := (select count(*) from temp_anaf_cui);
    nr_negasite := case when jsonb_typeof(vj -> 'notFound') = 'array' then jsonb_array_length(vj -> 'notFound') else 0 end;
    nr_parteneri_inserati := vtot_ins;
    nr_parteneri_actualizati := vtot_upd;
    return next;
end;
$$;
