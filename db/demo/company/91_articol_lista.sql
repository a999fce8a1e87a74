-- A third level of article groups, names in English and the label templates.
insert into grupa_articol (grupa_articol, den_grupa_articol, grupa_articol_sup) values
    ('Cafea boabe', 'Cafea boabe', 'Cafea și ceai')
on conflict (grupa_articol) do nothing;

update articol set grupa_articol = 'Cafea boabe'
 where grupa_articol = 'Cafea și ceai' and articol ilike '%boabe%';

insert into articol_lang (articol, lang, articol_lang)
select articol, 'EN', 'Painting: ' || articol from articol where grupa_articol = 'Pictură'
on conflict do nothing;

insert into raport_tipizate (raport, den_raport, tipizat, da_nu_valuta, discontinued, r_java_service, da_nu_r_java_service) values
    ('CodBareArt', 'Cod de bare articol', 'CodBareArt', false, false, 'ART_COD_BARE', true),
    ('EtichetaArt', 'Eticheta articol', 'EtichetaArt', false, false, 'ART_ETICHETA', true),
    ('EtichetaArtVechi', 'Eticheta articol (veche)', 'EtichetaArt', false, true, 'ART_ETICHETA_V1', true),
    ('EtichetaArtEUR', 'Eticheta articol in valuta', 'EtichetaArt', true, false, 'ART_ETICHETA_EUR', true),
    ('Cod_Bare', 'Cod de bare raft', 'COD_B', false, false, null, false)
on conflict (raport) do nothing;
