-- Fiscal-code rules of the partner card, the company's turnover ceilings and the print templates.

-- Every call of the functions below leaves a row here (function and argument), for the audit of
-- outside lookups and for the tests that count them.
create table jurnal_apeluri_functii (
    id_apel     bigserial primary key,
    functie     text not null,
    argument    text,
    client_key  text not null default o_data_list_client(),
    cand        timestamptz not null default clock_timestamp()
);

-- A Romanian company code (CUI/CIF), with or without the "RO" prefix: 2 to 10 digits whose last one
-- is the check digit over the key 753217532 (aligned to the right).
create function o_gen_is_valid_cui(p_cui text)
returns boolean
language plpgsql
as $$
declare
    vcod    text := upper(btrim(coalesce(p_cui, '')));
    vcheie  constant text := '753217532';
    vcorp   text;
    vsuma   integer := 0;
    vcontrol integer;
begin
    insert into jurnal_apeluri_functii (functie, argument) values ('o_gen_is_valid_cui', p_cui);
    if vcod like 'RO%' then
        vcod := btrim(substr(vcod, 3));
    end if;
    if vcod !~ '^[0-9]{2,10}$' then
        return false;
    end if;
    vcorp := lpad(left(vcod, length(vcod) - 1), 9, '0');
    for i in 1..9 loop
        vsuma := vsuma + substr(vcorp, i, 1)::integer * substr(vcheie, i, 1)::integer;
    end loop;
    vcontrol := (vsuma * 10) % 11;
    if vcontrol = 10 then
        vcontrol := 0;
    end if;
    return vcontrol = right(vcod, 1)::integer;
end;
$$;

-- A personal numeric code (CNP): 13 digits, the first 1-9, a real birth date, and the check digit
-- over the key 279146358279 (sum modulo 11, 10 counting as 1).
create function s_este_cnp(p_cui text)
returns boolean
language plpgsql
as $$
declare
    vcod    text := btrim(coalesce(p_cui, ''));
    vcheie  constant text := '279146358279';
    vsuma   integer := 0;
    vcontrol integer;
    vsecol  integer;
begin
    insert into jurnal_apeluri_functii (functie, argument) values ('s_este_cnp', p_cui);
    if vcod !~ '^[1-9][0-9]{12}$' then
        return false;
    end if;
    vsecol := case substr(vcod, 1, 1) when '1' then 1900 when '2' then 1900 when '3' then 1800 when '4' then 1800
                                      when '5' then 2000 when '6' then 2000 else 1900 end;
    begin
        perform make_date(vsecol + substr(vcod, 2, 2)::integer, substr(vcod, 4, 2)::integer, substr(vcod, 6, 2)::integer);
    exception when others then
        return false;
    end;
    for i in 1..12 loop
        vsuma := vsuma + substr(vcod, i, 1)::integer * substr(vcheie, i, 1)::integer;
    end loop;
    vcontrol := vsuma % 11;
    if vcontrol = 10 then
        vcontrol := 1;
    end if;
    return vcontrol = right(vcod, 1)::integer;
end;
$$;

-- Splits a fiscal code as typed ("RO 123456", "ro-123456") into its fiscal attribute (the leading
-- letters, upper-cased) and the numeric code (its digits).
create function o_cui_atribut_fiscal(pcuiatributfiscal text, out pcui text, out patributfiscal text)
language plpgsql
as $$
declare
    vcod text := upper(coalesce(pcuiatributfiscal, ''));
begin
    insert into jurnal_apeluri_functii (functie, argument) values ('o_cui_atribut_fiscal', pcuiatributfiscal);
    patributfiscal := nullif(substring(vcod from '^\s*([A-Z]+)'), '');
    pcui := nullif(regexp_replace(vcod, '\D', '', 'g'), '');
end;
$$;

-- The company's turnover ceilings: the latest row says whether the company applies VAT at collection.
create table eu_cifra_afaceri (
    data_schimbare_plafon   date primary key,
    da_nu_tva_la_incasare   boolean not null default false,
    cifra_afaceri           bigint
);

-- The partners' VAT-at-collection history as this company last refreshed it.
create table partener_tva_incasare_istoric (
    cod_cci                 varchar(15) primary key,
    data_verificare         date not null default current_date,
    da_nu_tva_la_incasare   boolean,
    data_inceput_tva_inc    date,
    data_sfarsit_tva_inc    date
);

-- Refreshes a supplier's VAT-at-collection history from the last taxpayer answer the caller read
-- (temp_anaf_cui), or marks it checked today when that answer does not cover it.
create function o_partener_aplic_tva_la_incas_mf_kuv(pcodcci text)
returns void
language plpgsql
as $$
declare
    vcui bigint;
    r    record;
begin
    insert into jurnal_apeluri_functii (functie, argument) values ('o_partener_aplic_tva_la_incas_mf_kuv', pcodcci);
    vcui := nullif(regexp_replace(coalesce(pcodcci, ''), '\D', '', 'g'), '')::bigint;
    if vcui is null then
        raise exception 'Codul fiscal % nu este valid', coalesce(pcodcci, '(null)');
    end if;
    select t.status_tva_incasare, t.data_inceput_tva_inc, t.data_sfarsit_tva_inc into r
      from temp_anaf_cui t where t.cui = vcui order by t.id_temp_anaf_cui desc limit 1;
    insert into partener_tva_incasare_istoric as h (cod_cci, data_verificare, da_nu_tva_la_incasare,
                                                    data_inceput_tva_inc, data_sfarsit_tva_inc)
    values (pcodcci, current_date, r.status_tva_incasare, r.data_inceput_tva_inc, r.data_sfarsit_tva_inc)
    on conflict (cod_cci) do update
       set data_verificare = excluded.data_verificare,
           da_nu_tva_la_incasare = coalesce(excluded.da_nu_tva_la_incasare, h.da_nu_tva_la_incasare),
           data_inceput_tva_inc = coalesce(excluded.data_inceput_tva_inc, h.data_inceput_tva_inc),
           data_sfarsit_tva_inc = coalesce(excluded.data_sfarsit_tva_inc, h.data_sfarsit_tva_inc);
end;
$$;

-- Print templates: a kind ("CodBareArt", "EtichetaArt", "COD_B" ...) names the report that prints it,
-- on the report service (r_java_service) or in the local label projects (raport).
create table raport_tipizate (
    raport                  varchar(30) primary key,
    den_raport              varchar(200),
    tipizat                 varchar(20),
    da_nu_valuta            boolean not null default false,
    cod_tipizat             varchar(20),
    producator_tipizat      varchar(100),
    lot_producator          varchar(20),
    destinatie_raport       varchar(20),
    baza_legala             varchar(50),
    data_ins                timestamp not null default localtimestamp(0),
    da_nu_email             boolean not null default false,
    discontinued            boolean not null default false,
    r_java_service          text,
    da_nu_r_java_service    boolean not null default false
);
