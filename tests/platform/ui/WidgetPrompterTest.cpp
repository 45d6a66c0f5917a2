#include "platform/ui/WidgetPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vek;
using Buttons = Prompter::Buttons;
using Answer = Prompter::Answer;

namespace {

// Asks through the real message box and presses Enter on it, as a hasty user does;
// returns the answer and the text of the button that was the default.
std::pair<Answer, QString> askAndPressEnter(Buttons buttons)
{
    WidgetPrompter prompter;
    QString defaultText;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        if (QPushButton *d = box->defaultButton())
            defaultText = d->text();
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start();
    const Answer a = prompter.question(Prompter::systemCaption(), QStringLiteral("是否要删除当前集合中的数据?"), buttons,
                                       Prompter::Icon::Question);
    return {a, defaultText};
}

} // namespace

TEST(WidgetPrompter, EnterNeverSaysYesToAQuestionThatDestroysData)
{
    const auto [destructive, destructiveDefault] = askAndPressEnter(Buttons::YesNoNoFirst);
    EXPECT_EQ(destructive, Answer::No);
    EXPECT_EQ(destructiveDefault, "否(&N)");

    const auto [plain, plainDefault] = askAndPressEnter(Buttons::YesNo);
    EXPECT_EQ(plain, Answer::Yes) << "an ordinary question keeps Yes first";
}
