-- Demo data of a small hospital, in the system's own dialect: names in square
-- brackets, every value a quoted text. Loaded by "vxsetup init DIR --demo"
-- into a database that holds the schema, through the system's SQL layer, so
-- it runs unchanged on every engine.

-- The system's identity
insert into system_info ([项目],[项目值]) values ('企业名称','康宁示范医院');
insert into system_info ([项目],[项目值]) values ('软件名称','住院管理信息系统');
insert into system_info ([项目],[项目值]) values ('版本号','1.0');
insert into system_info ([项目],[项目值]) values ('提醒刷新周期','5');

-- Quantities are shown with two decimals
insert into system_setup ([项目],[设置]) values ('重量小数位','2');
