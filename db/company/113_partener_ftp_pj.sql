-- A partner's FTP accounts, and the search for partners wrongly marked as legal persons.

-- The budget-funded flag, set from the tax agency's list of public entities.
alter table partener add column if not exists da_nu_bugetar boolean not null default false;

create table partener_ftp_user (
    partener        varchar(100) not null references partener on update cascade,
    user_name       text not null,
    user_pass       text,
    primary key (partener, user_name)
);

-- Partners found by o_corectare_da_nu_persoana_juridica, one set per client program (keyed like
-- data_list, o_data_list_client()): the view corectie_pj shows the caller's own rows only, each
-- with the partner's flag as it stands now.
create table corectie_pj_sesiune (
    id_corectie_pj              serial primary key,
    partener                    varchar(100),
    cod_cci                     varchar(15),
    client_key                  text not null default o_data_list_client()
);

create index corectie_pj_sesiune_client_idx on corectie_pj_sesiune (client_key);

create view corectie_pj as
select s.partener, s.cod_cci, p.da_nu_persoana_juridica
  from corectie_pj_sesiune s left outer join partener p on p.partener = s.partener
 where s.client_key = o_data_list_client()
 order by s.partener;

-- The partners marked as legal persons whose fiscal code is a personal numeric code and that have
-- documents in the period: the caller's rows of corectie_pj are replaced by them.
create function o_corectare_da_nu_persoana_juridica(pdata_incep date, pdata_sf date)
returns boolean
language plpgsql
as $$
begin
    delete from corectie_pj_sesiune where client_key = o_data_list_client();
    insert into corectie_pj_sesiune (partener, cod_cci)
    select p.partener, p.cod_cci
      from partener p
     where p.da_nu_persoana_juridica
       and exists (select 1 from doc d
                    where d.partener = p.partener and d.data_doc between pdata_incep and pdata_sf)
       and s_este_cnp(p.cod_cci)
     order by p.partener;
    return true;
end;
$$;
