-- Every SOAP message to and from the Memex courier service, as sent and as received.

create table log_soap_memex (
    data_log            text not null default clock_timestamp()::text,  -- when the message was logged
    actiune             text,       -- 'Request' or 'Response'
    xml                 text        -- the whole message
);
