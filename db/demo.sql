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

-- Of the cooperation tree's leaves (stored with the main window), the
-- demo has a module for 收取提醒 only: the suite's reminder viewer. The
-- others have no module here, so the desktop does not show them.
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('收取提醒','10000003','notelist.dll','提醒查看','','');

-- Reminders for the administrator: two unread, one received.
insert into list_tx ([提醒编号],[提醒标题],[提醒内容],[发送人],[提醒方式],[提醒日期],[提醒时间]) values ('TX0001','本周病区交班会','周五下午三点在三楼会议室召开。','住院部','0','2026-12-11','2026-12-11 09:00:00');
insert into list_tx ([提醒编号],[提醒标题],[提醒内容],[发送人],[提醒方式],[提醒日期],[提醒时间]) values ('TX0002','押金余额不足','3床患者押金余额不足，请及时催缴。','收费处','0','2026-12-12','2026-12-12 08:30:00');
insert into list_tx ([提醒编号],[提醒标题],[提醒内容],[发送人],[提醒方式],[提醒日期],[提醒时间]) values ('TX0003','系统升级通知','本系统已升级到1.0版。','信息科','0','2026-12-01','2026-12-01 10:00:00');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0001','admin','');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0002','admin','');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0003','admin','Y');

-- ---- navigation trees: the inpatient modules, objects, forms and reports
-- The fifteen inpatient functions of Vextodll, under the main module 住院管理
-- (sub-group 2 daily work, 3 auxiliary work, 4 the cash-flow statement).
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('住院通知','20010001','Vextodll.so','住院通知','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('入院登记','20010002','Vextodll.so','入院登记','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('住院登记','20010003','Vextodll.so','住院登记','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('押金收取','20010004','Vextodll.so','押金收取','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('住院费用核算','20010005','Vextodll.so','住院费用核算','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('住院费用结帐','20010006','Vextodll.so','住院费用结帐','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('出院通知','20010007','Vextodll.so','出院通知','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('出院登记','20010008','Vextodll.so','出院登记','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('床位调整','20010009','Vextodll.so','床位调整','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('住院锁定','20010010','Vextodll.so','住院锁定','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('住院解锁','20010011','Vextodll.so','住院解锁','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('预付押金','20010012','Vextodll.so','预付押金','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('押金催费','20010013','Vextodll.so','押金催费','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('押金退费','20010014','Vextodll.so','押金退费','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('现金流量表','20010015','Vextodll.so','现金流量表','','');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('住院通知','20010001','M1001','Y','住院管理','10','1','2');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('入院登记','20010002','M1002','Y','住院管理','10','2','2');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('住院登记','20010003','M1003','Y','住院管理','10','3','2');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('押金收取','20010004','M1004','Y','住院管理','10','4','2');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('住院费用核算','20010005','M1005','Y','住院管理','10','5','2');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('住院费用结帐','20010006','M1006','Y','住院管理','10','6','2');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('出院通知','20010007','M1007','Y','住院管理','10','7','2');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('出院登记','20010008','M1008','Y','住院管理','10','8','2');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('床位调整','20010009','M1009','Y','住院管理','10','9','3');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('住院锁定','20010010','M1010','Y','住院管理','10','10','3');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('住院解锁','20010011','M1011','Y','住院管理','10','11','3');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('预付押金','20010012','M1012','Y','住院管理','10','12','3');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('押金催费','20010013','M1013','Y','住院管理','10','13','3');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('押金退费','20010014','M1014','Y','住院管理','10','14','3');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('现金流量表','20010015','M1015','Y','住院管理','10','15','4');
-- The ward clerk runs every inpatient function but locking, unlocking and
-- the cash-flow statement.
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M1001','住院收费员','住院通知');
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M1002','住院收费员','入院登记');
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M1003','住院收费员','住院登记');
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M1004','住院收费员','押金收取');
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M1005','住院收费员','住院费用核算');
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M1006','住院收费员','住院费用结帐');
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M1007','住院收费员','出院通知');
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M1008','住院收费员','出院登记');
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M1009','住院收费员','床位调整');
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M1012','住院收费员','预付押金');
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M1013','住院收费员','押金催费');
insert into system_soft_limit ([模块编号],[角色策略],[模块名称]) values ('M1014','住院收费员','押金退费');
-- Data modules show in the management tree, for the administrator only:
-- the suite's backup and restore, and the department list of the inpatient
-- windows in the suite's dictionary editor.
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('数据备份恢复','20030001','vaultkit.dll','数据备份恢复','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('科室字典','20030002','callset.dll','调用设置','科室','');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('数据备份恢复','20030001','M3001','Y','数据管理','81','1','2');
insert into system_soft ([模块名称],[模块身份证],[模块编号],[状态],[主模块名称],[主模块编号],[顺序],[标]) values ('科室字典','20030002','M3002','Y','数据管理','81','2','2');
-- Objects: beds, terminals and staff, with a few rows each. Each opens the
-- suite's object viewer on its own kind.
insert into system_dx ([对象名称],[数据表],[模块身份证],[状态],[序号],[对象编号]) values ('病床','dx_bc','20040001','Y','1','DX01');
insert into system_dx ([对象名称],[数据表],[模块身份证],[状态],[序号],[对象编号]) values ('机台','dx_jt','20040002','Y','2','DX02');
insert into system_dx ([对象名称],[数据表],[模块身份证],[状态],[序号],[对象编号]) values ('员工','dx_yg','20040003','Y','3','DX03');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('病床','20040001','objview.dll','对象查看','病床','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('机台','20040002','objview.dll','对象查看','机台','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('员工','20040003','objview.dll','对象查看','员工','');
insert into guize_cl ([权限策略],[对象类型]) values ('住院收费员','病床');
insert into guize_cl ([权限策略],[对象类型]) values ('住院收费员','员工');
insert into system_dx_zd ([对象名称],[字段名称]) values ('病床','病床编号');
insert into system_dx_zd ([对象名称],[字段名称]) values ('病床','病床名称');
insert into dx_bc ([病床编号],[病床名称],[状态],[科室]) values ('NK101','内科101床','空置状态','内科');
insert into dx_bc ([病床编号],[病床名称],[状态],[科室]) values ('NK102','内科102床','空置状态','内科');
insert into dx_bc ([病床编号],[病床名称],[状态],[科室]) values ('NK103','内科103床','空置状态','内科');
insert into dx_bc ([病床编号],[病床名称],[状态],[科室]) values ('WK201','外科201床','空置状态','外科');
insert into dx_bc ([病床编号],[病床名称],[状态],[科室]) values ('WK202','外科202床','空置状态','外科');
insert into dx_bc ([病床编号],[病床名称],[状态],[科室]) values ('WK203','外科203床','空置状态','外科');
insert into dx_jt ([机台编号],[机台名称]) values ('JT01','住院收费一号机');
insert into dx_jt_grd ([机台编号],[帐号]) values ('JT01','admin');
insert into dx_jt_grd ([机台编号],[帐号]) values ('JT01','clerk');
insert into dx_yg ([员工编号],[员工名称],[科室]) values ('YG001','李明','内科');
insert into dx_yg ([员工编号],[员工名称],[科室]) values ('YG002','王芳','外科');
insert into dx_yg ([员工编号],[员工名称],[科室]) values ('YG003','张伟','住院处');
insert into dx_yg ([员工编号],[员工名称],[科室]) values ('YG004','刘洋','住院处');
-- The inpatient forms with their tables, date columns and numbering rules.
-- A form node hands its form name to the module as argument 3. Forms whose
-- window takes no patient are registered to open it directly; the windows
-- that take a patient's number as argument 3 open through the suite's
-- document desk, which opens them without one, so a form name is never
-- looked up as a patient.
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('住院通知','list_zytz','','通知日期','20020001','Y','1','ZT','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('住院登记','list_zydj','','入院日期','20020002','Y','2','ZY','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('床位调整','list_cwtz','','调整日期','20020003','Y','3','CW','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('住院锁定','list_zysd','','锁定日期','20020004','Y','4','SD','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('住院解锁','list_zyjs','','解锁日期','20020005','Y','5','JS','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('押金收取','list_yjsq','','收取日期','20020006','Y','6','YS','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('押金催费','list_yjcf','','催费日期','20020007','Y','7','CF','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('押金退费','list_yjtf','','退费日期','20020008','Y','8','TF','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('住院费用核算','list_sf_zy_hs','list_sf_zy_hs_grd','核算日期','20020009','Y','9','HS','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('住院费用结帐','list_sf_zy_jz','','结帐日期','20020010','Y','10','JZ','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('出院通知','list_cytz','','通知日期','20020011','Y','11','CT','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('出院登记','list_cydj','','出院日期','20020012','Y','12','CY','Y','Y','Y','4','1','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('住院通知','20020001','Vextodll.so','住院通知','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('住院登记','20020002','Vextodll.so','住院登记','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('床位调整','20020003','Vextodll.so','床位调整','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('住院锁定','20020004','Vextodll.so','住院锁定','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('住院解锁','20020005','Vextodll.so','住院解锁','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('出院通知','20020011','Vextodll.so','出院通知','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('出院登记','20020012','Vextodll.so','出院登记','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('押金收取','20020006','formdesk.dll','打开单据','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('押金催费','20020007','formdesk.dll','打开单据','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('押金退费','20020008','formdesk.dll','打开单据','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('住院费用核算','20020009','formdesk.dll','打开单据','','');
insert into system_vextora ([模块名称],[模块身份证],[库文件名],[函数名称],[第三参数],[第四参数]) values ('住院费用结帐','20020010','formdesk.dll','打开单据','','');
insert into guize_cl_yw ([角色],[业务名称]) values ('住院收费员','住院登记');
insert into guize_cl_yw ([角色],[业务名称]) values ('住院收费员','押金收取');
insert into guize_cl_yw ([角色],[业务名称]) values ('住院收费员','押金退费');
insert into guize_cl_yw ([角色],[业务名称]) values ('住院收费员','住院费用结帐');
insert into guize_cl_yw ([角色],[业务名称]) values ('住院收费员','出院登记');
-- The one report: the cash-flow statement opens the inpatient function of
-- the same name. The demo has no report viewer, so it offers no other
-- report and no base report.
insert into system_bb ([模块身份证],[报表标题],[报表编号],[报表类型]) values ('20010015','现金流量表','BB01','财务报表');

-- ---- workbench and flow pages
-- Three workbench buttons, each opening a flow page of buttons joined by
-- arrows; a flow button launches its inpatient function and is disabled
-- for a role that may not run it. The pictures are left empty here:
-- "vxsetup init --demo" draws them and stores them as hexadecimal text.
insert into system_button_work ([工作台身份证],[工作台标题],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片],[流程子夹],[流程数据表],[流程按钮总数],[开始标记数],[结束标记数],[箭头表],[箭头总数],[箭头开始],[箭头结束]) values ('101','住院管理','Y','30','30','150','80','住院业务流程：从住院通知到出院登记','','','','2','system_button_lc','7','101001','101007','system_button_jt','6','201001','201006');
insert into system_button_work ([工作台身份证],[工作台标题],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片],[流程子夹],[流程数据表],[流程按钮总数],[开始标记数],[结束标记数],[箭头表],[箭头总数],[箭头开始],[箭头结束]) values ('102','押金管理','Y','200','30','150','80','押金的收取、催缴与退还','','','','3','system_button_lc','4','102001','102004','system_button_jt','3','202001','202003');
insert into system_button_work ([工作台身份证],[工作台标题],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片],[流程子夹],[流程数据表],[流程按钮总数],[开始标记数],[结束标记数],[箭头表],[箭头总数],[箭头开始],[箭头结束]) values ('103','床位管理','Y','370','30','150','80','床位调整与住院锁定','','','','4','system_button_lc','3','103001','103003','system_button_jt','1','203001','203001');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('101001','2','住院通知','住院通知','Y','20','60','100','50','开具住院通知','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('101002','2','住院登记','住院登记','Y','154','60','100','50','办理入院登记并安排床位','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('101003','2','押金收取','押金收取','Y','288','60','100','50','收取住院押金','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('101004','2','住院费用核算','住院费用核算','Y','422','60','100','50','核算已记帐的住院费用','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('101005','2','住院费用结帐','住院费用结帐','Y','422','160','100','50','结算住院费用','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('101006','2','出院通知','出院通知','Y','288','160','100','50','开具出院通知','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('101007','2','出院登记','出院登记','Y','154','160','100','50','办理出院登记','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('102001','3','押金收取','押金收取','Y','20','60','100','50','收取住院押金','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('102002','3','押金催费','押金催费','Y','154','60','100','50','催缴不足的押金','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('102003','3','押金退费','押金退费','Y','288','60','100','50','退还剩余押金','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('102004','3','现金流量表','现金流量表','Y','288','160','100','50','押金与费用的现金流量','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('103001','4','床位调整','床位调整','Y','20','60','100','50','为在院病人调整床位','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('103002','4','住院锁定','住院锁定','Y','154','60','100','50','锁定住院记录','','','');
insert into system_button_lc ([流程身份证],[流程子夹],[流程台标题],[模块名称],[可视],[左边],[顶边],[宽度],[高度],[提示文本],[通常图片],[点燃图片],[禁止图片]) values ('103003','4','住院解锁','住院解锁','Y','288','60','100','50','解除住院记录的锁定','','','');
insert into system_button_jt ([箭头身份证],[流程子夹],[箭头左],[箭头顶],[方向]) values ('201001','2','123','71','4');
insert into system_button_jt ([箭头身份证],[流程子夹],[箭头左],[箭头顶],[方向]) values ('201002','2','257','71','4');
insert into system_button_jt ([箭头身份证],[流程子夹],[箭头左],[箭头顶],[方向]) values ('201003','2','391','71','4');
insert into system_button_jt ([箭头身份证],[流程子夹],[箭头左],[箭头顶],[方向]) values ('201004','2','458','121','2');
insert into system_button_jt ([箭头身份证],[流程子夹],[箭头左],[箭头顶],[方向]) values ('201005','2','391','171','3');
insert into system_button_jt ([箭头身份证],[流程子夹],[箭头左],[箭头顶],[方向]) values ('201006','2','257','171','3');
insert into system_button_jt ([箭头身份证],[流程子夹],[箭头左],[箭头顶],[方向]) values ('202001','3','123','71','4');
insert into system_button_jt ([箭头身份证],[流程子夹],[箭头左],[箭头顶],[方向]) values ('202002','3','257','71','4');
insert into system_button_jt ([箭头身份证],[流程子夹],[箭头左],[箭头顶],[方向]) values ('202003','3','324','121','2');
insert into system_button_jt ([箭头身份证],[流程子夹],[箭头左],[箭头顶],[方向]) values ('203001','4','257','71','4');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('住院通知','101001','住院通知','20010001');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('住院登记','101002','住院登记','20010003');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('押金收取','101003','押金收取','20010004');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('住院费用核算','101004','住院费用核算','20010005');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('住院费用结帐','101005','住院费用结帐','20010006');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('出院通知','101006','出院通知','20010007');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('出院登记','101007','出院登记','20010008');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('押金收取','102001','押金收取','20010004');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('押金催费','102002','押金催费','20010013');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('押金退费','102003','押金退费','20010014');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('现金流量表','102004','现金流量表','20010015');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('床位调整','103001','床位调整','20010009');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('住院锁定','103002','住院锁定','20010010');
insert into system_button_modea ([流程台标题],[流程身份证],[模块名称],[模块身份证]) values ('住院解锁','103003','住院解锁','20010011');

-- ---- charge posting
-- The forms written by the suite's other modules: e-prescriptions (written
-- by the doctors' station) and the two posting documents that wardpost
-- writes when a prescription's items are posted. Not shown in the trees.
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('电子处方','list_dzcf','list_dzcf_grd','处方日期','','N','13','CF','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('住院发药记帐','list_zyfyjz','list_zyfyjz_grd','记帐日期','','N','14','FY','Y','Y','Y','4','1','','');
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('住院治疗记帐','list_zyzljz','list_zyzljz_grd','记帐日期','','N','15','ZL','Y','Y','Y','4','1','','');

-- ---- reminders: recurring ones and the ward clerk's
-- Recurring reminders come back as unread on their day (the first start of
-- the day reopens them): weekly on Mondays, monthly on the 1st, yearly on
-- the 1st of January, and once, three days after its date.
insert into list_tx ([提醒编号],[提醒标题],[提醒内容],[发送人],[提醒方式],[周],[日],[月],[提醒日期],[提醒时间]) values ('TX0004','每周一病历质控','请在上午十点前提交上周出院病历。','医务科','1','2','','','2026-1-5','2026-1-5 08:00:00');
insert into list_tx ([提醒编号],[提醒标题],[提醒内容],[发送人],[提醒方式],[周],[日],[月],[提醒日期],[提醒时间]) values ('TX0005','月初押金对帐','核对上月押金收退明细与财务帐。','财务科','2','','1','','2026-1-1','2026-1-1 08:00:00');
insert into list_tx ([提醒编号],[提醒标题],[提醒内容],[发送人],[提醒方式],[周],[日],[月],[提醒日期],[提醒时间]) values ('TX0006','年度床位盘点','全院床位状态年度盘点。','住院部','3','','1','1','2026-1-1','2026-1-1 08:00:00');
insert into list_tx ([提醒编号],[提醒标题],[提醒内容],[发送人],[提醒方式],[周],[日],[月],[提醒日期],[提醒时间]) values ('TX0007','新系统培训回访','培训后三天回访各病区使用情况。','信息科','4','','3','','2026-12-9','2026-12-9 09:00:00');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0004','admin','Y');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0005','admin','Y');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0006','admin','Y');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0007','admin','Y');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0002','clerk','');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0004','clerk','');
insert into list_tx_js ([提醒编号],[提醒用户],[接收状态]) values ('TX0005','clerk','Y');
-- Dictionary lists of the inpatient windows (the first item of a kind is
-- the default a new document shows), the outpatient registrations the
-- admission windows pick from, and the number column the business picker
-- shows for the inpatient registration (the other forms use their name + "号").
insert into setup_sz ([类型],[项目]) values ('科室','内科');
insert into setup_sz ([类型],[项目]) values ('科室','外科');
insert into setup_sz ([类型],[项目]) values ('科室','儿科');
insert into setup_sz ([类型],[项目]) values ('科室','妇产科');
insert into setup_sz ([类型],[项目]) values ('出院类型','治愈');
insert into setup_sz ([类型],[项目]) values ('出院类型','好转');
insert into setup_sz ([类型],[项目]) values ('出院类型','转院');
insert into setup_sz ([类型],[项目]) values ('出院类型','自动出院');
insert into setup_sz ([类型],[项目]) values ('锁定原因','欠费');
insert into setup_sz ([类型],[项目]) values ('锁定原因','病人外出');
insert into setup_sz ([类型],[项目]) values ('解锁原因','已补缴押金');
insert into setup_sz ([类型],[项目]) values ('解锁原因','病人返回');
update setup_biaodan set [索引]='住院号' where [表单名称]='住院登记';
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间],[索引]) values ('挂号','list_gh','','挂号日期','','N','16','MZ','Y','Y','Y','4','1','','','门诊号');
insert into list_gh ([门诊号],[状态],[挂号日期],[科室],[病人姓名],[医生]) values ('MZ0001','已处理','2026-12-1','内科','赵一','李明');
insert into list_gh ([门诊号],[状态],[挂号日期],[科室],[病人姓名],[医生]) values ('MZ0002','已处理','2026-12-2','外科','钱二','王芳');
insert into system_dx_zd ([对象名称],[字段名称]) values ('员工','员工编号');
insert into system_dx_zd ([对象名称],[字段名称]) values ('员工','员工名称');
-- A patient in the ward with a deposit: the notice, the processed registration
-- on bed WK203, a processed deposit collection with its ledger receipt, two
-- charge lines not yet settled and a held deposit demand.
insert into list_zytz ([住院通知号],[状态],[通知日期],[门诊号],[科室],[操作人],[病人姓名],[医生],[通知说明],[预计住院费用],[最低住院押金],[最低押金],[押金警戒金额]) values ('ZT2612050001','已锁定','2026-12-5','MZ0002','外科','admin','钱二','王芳','术前观察','6000.00','3000.00','2000.00','500.00');
insert into list_zydj ([住院号],[状态],[入院日期],[门诊号],[科室],[病人姓名],[病床编号],[病床名称],[医生],[住院通知号],[门诊医生],[备注]) values ('ZY2612050001','已处理','2026-12-5','MZ0002','外科','钱二','WK203','外科203床','王芳','ZT2612050001','王芳','');
update dx_bc set [状态]='使用状态' where [病床编号]='WK203';
insert into list_yjsq ([押金收取号],[状态],[收取日期],[住院通知号],[科室],[经办人],[住院号],[机台号],[病人姓名],[备注],[当前余额],[押金警戒金额],[应收金额],[预收金额]) values ('YS2612050001','已处理','2026-12-5','ZT2612050001','外科','admin','ZY2612050001','','钱二','现金','0.00','500.00','2000.00','2000.00');
insert into jcb_zy_yj ([住院号],[收押金金额],[扣费金额],[押金余额],[结存日期],[描述],[机台号]) values ('ZY2612050001','2000','0','2000','2026-12-5','预收押金 - YS2612050001','');
insert into jcb_sf_zy ([住院号],[业务],[业务号],[机台],[帐号],[收费类型],[收费项目],[收费日期],[收费时间],[金额],[状态],[收费项目名称],[处方号],[备注]) values ('ZY2612050001','住院治疗记帐','ZL2612060001','','admin','治疗','ZL01','2026-12-6','09:30:00','1800','记','术前检查','','');
insert into jcb_sf_zy ([住院号],[业务],[业务号],[机台],[帐号],[收费类型],[收费项目],[收费日期],[收费时间],[金额],[状态],[收费项目名称],[处方号],[备注]) values ('ZY2612050001','住院发药记帐','FY2612070001','','admin','药品','YP01','2026-12-7','10:00:00','650.5','记','头孢呋辛','','');
insert into list_yjcf ([押金催费号],[状态],[催费日期],[限缴日期],[科室],[住院号],[病人姓名],[备注],[住院费用总额],[催缴金额],[押金总额],[最低押金]) values ('CF2612080001','未处理','2026-12-8','2026-12-11','外科','ZY2612050001','钱二','','2450.50','450.50','2000.00','2000.00');
-- An outpatient waiting for a bed: the processed registration and its
-- processed admission notice, ready for the inpatient registration.
insert into list_gh ([门诊号],[状态],[挂号日期],[科室],[病人姓名],[医生]) values ('MZ0013','已处理','2026-12-10','内科','孙三','李明');
insert into list_zytz ([住院通知号],[状态],[通知日期],[门诊号],[科室],[操作人],[病人姓名],[医生],[通知说明],[预计住院费用],[最低住院押金],[最低押金],[押金警戒金额]) values ('ZT2612100013','已处理','2026-12-10','MZ0013','内科','admin','孙三','李明','肺部感染','4000.00','2000.00','1500.00','300.00');
-- A patient ready to leave: the processed registration on bed NK103, its
-- charges all settled out of the deposit (1000 received, 760 deducted) and a
-- processed discharge notice; the discharge registration locks the notice,
-- frees the bed and offers the refund of the remaining 240.
insert into list_gh ([门诊号],[状态],[挂号日期],[科室],[病人姓名],[医生]) values ('MZ0021','已处理','2026-12-2','内科','周四','李明');
insert into list_zydj ([住院号],[状态],[入院日期],[门诊号],[科室],[病人姓名],[病床编号],[病床名称],[医生],[住院通知号],[门诊医生],[备注]) values ('ZY2612020001','已处理','2026-12-2','MZ0021','内科','周四','NK103','内科103床','李明','','李明','');
update dx_bc set [状态]='使用状态' where [病床编号]='NK103';
insert into jcb_zy_yj ([住院号],[收押金金额],[扣费金额],[押金余额],[结存日期],[描述],[机台号]) values ('ZY2612020001','1000','0','1000','2026-12-2','预收押金 - YS2612020001','');
insert into jcb_zy_yj ([住院号],[收押金金额],[扣费金额],[押金余额],[结存日期],[描述],[机台号]) values ('ZY2612020001','0','760','240','2026-12-9','住院结帐 - JZ2612090001','');
insert into jcb_sf_zy ([住院号],[业务],[业务号],[机台],[帐号],[收费类型],[收费项目],[收费日期],[收费时间],[金额],[状态],[收费项目名称],[处方号],[备注]) values ('ZY2612020001','住院治疗记帐','ZL2612030001','','admin','治疗','ZL01','2026-12-3','09:00:00','500','清','术前检查','','');
insert into jcb_sf_zy ([住院号],[业务],[业务号],[机台],[帐号],[收费类型],[收费项目],[收费日期],[收费时间],[金额],[状态],[收费项目名称],[处方号],[备注]) values ('ZY2612020001','住院发药记帐','FY2612040001','','admin','药品','YP01','2026-12-4','10:30:00','260','清','头孢呋辛','','');
insert into list_cytz ([出院通知号],[状态],[通知日期],[住院号],[门诊号],[出院类型],[病人姓名],[病床编号],[病床名称],[医生],[通知人],[医嘱],[备注],[住院费用合计],[押金合计],[器械已借总数],[器械已还总数]) values ('CT2612100001','已处理','2026-12-10','ZY2612020001','MZ0021','治愈','周四','NK103','内科103床','李明','李明','按时复诊','','760.00','1000.00','0','0');

-- Fee accounting and drug return: a prescription of 钱二 with one drug and one
-- treatment posted and not yet accounted, the pharmacy issue the drug left
-- with, and the stock of its batch.
insert into setup_biaodan ([表单名称],[库],[表],[日期字段],[模块身份证],[显示状态],[序号],[码头],[年],[月],[日],[流水位数],[流水],[当前获取帐号],[获取时间]) values ('住院部发药','list_zybfy','list_zybfy_grd','发药日期','','N','16','BF','Y','Y','Y','4','1','','');
insert into list_dzcf ([处方号],[处方日期],[住院号],[状态],[处方医生],[处方金额]) values ('CF2612080001','2026-12-8','ZY2612050001','已处理','王芳','205');
insert into list_dzcf_grd ([处方号],[类型],[收费项目编号],[收费项目名称],[状态],[单价]) values ('CF2612080001','药品','YP02','阿莫西林胶囊','记','12.5');
insert into list_dzcf_grd ([处方号],[类型],[收费项目编号],[收费项目名称],[状态],[单价]) values ('CF2612080001','医疗','ZL02','静脉输液','记','80');
insert into list_zyfyjz ([住院发药记帐号],[记帐日期],[住院号],[状态],[操作人]) values ('FY2612080001','2026-12-8','ZY2612050001','已处理','admin');
insert into list_zyfyjz_grd ([住院发药记帐号],[收费项目编号],[收费项目名称],[分类码],[数量],[金额],[状态],[凭证单号]) values ('FY2612080001','YP02','阿莫西林胶囊','西药','10','125','记','CF2612080001');
insert into list_zyzljz ([住院治疗记帐号],[记帐日期],[住院号],[状态],[操作人]) values ('ZL2612080001','2026-12-8','ZY2612050001','已处理','admin');
insert into list_zyzljz_grd ([住院治疗记帐号],[收费项目编号],[收费项目名称],[分类码],[数量],[金额],[状态],[凭证单号]) values ('ZL2612080001','ZL02','静脉输液','治疗','1','80','记','CF2612080001');
insert into list_zybfy ([发药单编号],[发药日期],[状态],[住院号],[处方号]) values ('BF2612080001','2026-12-8','已发药','ZY2612050001','CF2612080001');
insert into list_zybfy_grd ([发药单编号],[药品编号],[状态],[批号],[条形码],[药品名称],[药房],[药房单位]) values ('BF2612080001','YP02','结','B261101','6901234500021','阿莫西林胶囊','住院药房','盒');
insert into shop_num_yf_yp ([药品编号],[药房],[批号],[药品名称],[数量],[单位],[条形码],[最新入库日期]) values ('YP02','住院药房','B261101','阿莫西林胶囊','40','盒','6901234500021','2026-11-20');
