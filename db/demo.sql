-- Demo data of a small hospital, in the system's own dialect: names in square
-- brackets, every value a quoted text. Loaded by "vxsetup init DIR --demo"
-- into a database that holds the schema, through the system's SQL layer, so
-- it runs unchanged on every engine.

-- The system's identity
insert into system_info ([项目],[项目值]) values ('企业名称','康宁示范医院');
insert into system_info ([项目],[项目值]) values ('软件名称','维斯拓医院信息系统');
insert into system_info ([项目],[项目值]) values ('版本号','1.0');
insert into system_info ([项目],[项目值]) values ('提醒刷新周期','5');

-- Quantities are shown with two decimals
insert into system_setup ([项目],[设置]) values ('重量小数位','2');

-- ------------------------------------------------------------ desktop
-- Demo accounts, both with the password "vxdemo" (stored only as its
-- Argon2id hash): the administrator "admin" and the ward clerk "clerk".
insert into system_password ([登陆名],[角色策略],[帐号状态],[密码散列]) values ('admin','管理员','正常','$argon2id$v=19$m=65536,t=2,p=1$cxsvIpp3zAI1TEcOCySgKA$OcNfyNKoRn+njVp8F0H/mmPw1tO66TbSi1qIvs/YHok');
insert into system_password ([登陆名],[角色策略],[帐号状态],[密码散列]) values ('clerk','住院收费员','正常','$argon2id$v=19$m=65536,t=2,p=1$LOdmC03xlMwtiQSdrlTx9Q$37mcEhBR0DWzMkf18mtNNJYePIyjY3lS719u3CBBVPA');

-- The beginner's wizard as a module of its own, open to both roles.
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('新手向导','90000001','guidewiz.dll','系统新手向导','','');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('新手向导','90000001','M9001','Y','系统帮助','90','1','4');
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M9001','住院收费员','新手向导');

-- Reminders for the administrator: two unread, one received.
insert into list_tx ([提醒编号],[提醒标题],[提醒内容],[发送人],[提醒方式],[提醒日期],[提醒时间]) values ('TX0001','本周病区交班会','周五下午三点在三楼会议室召开。','住院部','0','2026-12-11','2026-12-11 09:00:00');
insert into list_tx ([提醒编号],[提醒标题],[提醒内容],[发送人],[提醒方式],[提醒日期],[提醒时间]) values ('TX0002','押金余额不足','3床患者押金余额不足，请及时催缴。','收费处','0','2026-12-12','2026-12-12 08:30:00');
insert into list_tx ([提醒编号],[提醒标题],[提醒内容],[发送人],[提醒方式],[提醒日期],[提醒时间]) values ('TX0003','系统升级通知','本系统已升级到1.0版。','信息科','0','2026-12-01','2026-12-01 10:00:00');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0001','admin','');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0002','admin','');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0003','admin','Y');
