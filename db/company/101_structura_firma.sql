-- Company structure: warehouse types and activities with their parents.

create table tip_mag (
    tip_mag         varchar(15) primary key,
    discontinued    boolean not null default false
);

-- Activities; an activity may hang under another one.
create table activitate (
    activitate              varchar(50) primary key,
    activitate_superioara   varchar(50) references activitate (activitate) on update cascade,
    discontinued            boolean not null default false
);
