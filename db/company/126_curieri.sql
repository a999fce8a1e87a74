-- Courier shipments: the shipment numbers given by the couriers, their parcels, and the document
-- lines that travel in a shipment (linked by the suite's other programs).

alter table doc_poz add column if not exists awb text;
alter table doc_poz add column if not exists firma_curier text;

create index if not exists doc_poz_awb_idx on doc_poz (firma_curier, awb);

create table awb (
    awb                 text not null,      -- the courier's shipment number
    firma_curier        text not null,      -- "Fan Courier", "DPD", "UrgentCurier", "NemoExpres", "Memex"
    data_doc            date,               -- the sales document the shipment belongs to
    tip_doc             varchar(7),
    nr_doc              varchar(15),
    data_awb            date,               -- the day the shipment was made
    tip_flux_awb        text,               -- 'trimitere' (delivery) or 'aducere' (pickup)
    tip_awb             text,
    loc_emitere_awb     text,               -- the courier account used
    primary key (firma_curier, awb)
);

create table awb_colete (
    awb                 text not null,
    firma_curier        text not null,
    nr_colet            text not null,      -- one parcel of the shipment
    primary key (firma_curier, awb, nr_colet),
    foreign key (firma_curier, awb) references awb on update cascade on delete cascade
);

-- The body of a shipment request of the courier's REST interface, from the shipment's fields.
create or replace function o_awb_fan_v2_genereaza(
    pclientid text, pservice text, pbank text, pbankaccount text, pparcel integer, penvelopes integer,
    pweight double precision, pcod double precision, pdeclaredvalue double precision, ppayment text,
    prefund text, preturnpayment text, pobservation text, pcontent text, plength double precision,
    pheight double precision, pwidth double precision, pcostcenter text, poptions text, pname text,
    pcontactperson text, pphone text, pemail text, pcounty text, plocality text, pstreet text,
    pstreetno text, pzipcode text, out pjson text)
language sql stable as $$
    select json_build_object(
        'clientId', pclientid,
        'shipments', json_build_array(json_build_object(
            'info', json_build_object(
                'service', pservice, 'bank', pbank, 'bankAccount', pbankaccount, 'packages',
                json_build_object('parcel', pparcel, 'envelope', penvelopes),
                'weight', pweight, 'cod', pcod, 'declaredValue', pdeclaredvalue, 'payment', ppayment,
                'refund', prefund, 'returnPayment', preturnpayment, 'observation', pobservation,
                'content', pcontent,
                'dimensions', json_build_object('length', plength, 'height', pheight, 'width', pwidth),
                'costCenter', pcostcenter, 'options', coalesce(string_to_array(poptions, ','), '{}'::text[])),
            'recipient', json_build_object(
                'name', pname, 'contactPerson', pcontactperson, 'phone', pphone, 'email', pemail,
                'address', json_build_object('county', pcounty, 'locality', plocality, 'street', pstreet,
                                             'streetNo', pstreetno, 'zipCode', pzipcode)))))::text
$$;
