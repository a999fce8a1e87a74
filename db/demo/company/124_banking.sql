-- The banking system's report service, on this machine.
insert into web_service (web_service, wsdl_address, obs_ws)
values ('StimaSoft R38R39', 'http://127.0.0.1:8086/FGCR_WS.asmx', 'rapoartele bancare R38 si R39')
on conflict (web_service) do nothing;
