// The beginner's wizard: a few pages that walk a new user through the main
// window. It is modal over the caller's window and returns when it is closed,
// leaving nothing of itself behind (the caller unloads the library next).
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>

namespace {

// One wizard page. Both fields are UTF-8 literals that are shown as labels.
struct GuidePage {
  const char* title;
  const char* text;
};

// The pages are shown in array order. The last page's text mentions 完成, which is the label the
// next button takes on that page.
const GuidePage kPages[] = {
    {"欢迎使用",
     "欢迎使用本系统！\n\n这个向导用几页简短的说明带您认识主窗口。"
     "您可以随时在“帮助”菜单或首页右上角的“新手向导”里再次打开它。"},
    {"左侧导航",
     "主窗口左侧有三个页面：\n\n"
     "业务：按主模块分组的业务模块，双击模块即可打开。\n"
     "管理：对象、单据、报表等管理入口。\n"
     "协作：事务、提醒和通讯。"},
    {"我的模块与我的报表",
     "首页下方的“我的模块”列出您常用的模块，点右上角的按钮挑选；"
     "“我的报表”列出您的角色可以查看的报表。双击一行即可打开。"},
    {"提醒",
     "左下角的“我的提醒”显示尚未收取的提醒数目和最近的提醒。"
     "“显示最近”后的数字决定列出多少条，勾选“未读”只看未读的提醒。"},
    {"开始工作",
     "状态栏显示企业名称、服务器、角色策略和登陆帐号。\n\n"
     "祝您使用愉快！点“完成”关闭向导。"},
};

// The dialog lives on the stack and exec blocks until it closes. Every widget is parented to the
// dialog, so nothing outlives this call.
void RunWizard(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName("新手向导窗口");
  dialog.setWindowTitle(QString::fromUtf8("新手向导"));
  dialog.setModal(true);
  dialog.resize(460, 300);

  auto* layout = new QVBoxLayout(&dialog);
  auto* stack = new QStackedWidget(&dialog);
  // Each page has a title 4 points larger and bold. Its word-wrapped text takes the spare height.
  for (const GuidePage& page : kPages) {
    auto* box = new QWidget(stack);
    auto* boxLayout = new QVBoxLayout(box);
    auto* title = new QLabel(QString::fromUtf8(page.title), box);
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    title->setFont(font);
    auto* text = new QLabel(QString::fromUtf8(page.text), box);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    boxLayout->addWidget(title);
    boxLayout->addWidget(text, 1);
    stack->addWidget(box);
  }
  layout->addWidget(stack, 1);

  auto* buttons = new QHBoxLayout;
  auto* back = new QPushButton(QString::fromUtf8("上一步"), &dialog);
  auto* next = new QPushButton(QString::fromUtf8("下一步"), &dialog);
  auto* close = new QPushButton(QString::fromUtf8("关闭"), &dialog);
  back->setObjectName("上一步_按钮");
  next->setObjectName("下一步_按钮");
  close->setObjectName("关闭_按钮");
  buttons->addStretch(1);
  buttons->addWidget(back);
  buttons->addWidget(next);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  // With five pages this is index 4.
  const int last = stack->count() - 1;
  // The buttons do not follow the stack by themselves, so refresh must run after every index
  // change. It disables back on page 0 and renames next on the last page.
  auto refresh = [=] {
    const int at = stack->currentIndex();
    back->setEnabled(at > 0);
    next->setText(QString::fromUtf8(at == last ? "完成" : "下一步"));
  };
  QObject::connect(back, &QPushButton::clicked, &dialog, [=] {
    stack->setCurrentIndex(stack->currentIndex() - 1);
    refresh();
  });
  // On the last page next accepts instead of advancing. The dialog is captured by reference
  // because QDialog cannot be copied, and it lives until exec returns.
  QObject::connect(next, &QPushButton::clicked, &dialog, [=, &dialog] {
    if (stack->currentIndex() == last) {
      dialog.accept();
      return;
    }
    stack->setCurrentIndex(stack->currentIndex() + 1);
    refresh();
  });
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
  // Sets the buttons for page 0 before the dialog shows.
  refresh();
  dialog.exec();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int 系统新手向导(intptr_t window,
                                                                   const char* /*connectionRef*/,
                                                                   const char* /*arg3*/,
                                                                   const char* /*arg4*/) {
  // QWidget::find gives nullptr for a handle that is not a widget of this process, and the wizard
  // then opens as a top-level window.
  RunWizard(QWidget::find(static_cast<WId>(window)));
  // 1 is returned whether the wizard was finished or closed.
  return 1;
}
