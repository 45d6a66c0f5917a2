/*
 * Implements the two prompters that need no window. ConsolePrompter prints each text and answers
 * every question with the choice that changes nothing, while ScriptedPrompter records each prompt
 * in m_shown and answers from the queues that answerNext and inputNext fill beforehand.
 */
#include "Prompter.h"

#include <QStringList>
#include <QTextStream>
#include <stdexcept>

namespace vek {

void ConsolePrompter::message(const QString &caption, const QString &text, Icon icon)
{
    // Errors and warnings go to stderr and all other messages go to stdout; the caption is not
    // printed.
    QTextStream out(icon == Icon::Error || icon == Icon::Warning ? stderr : stdout);
    out << text << Qt::endl;
}

Prompter::Answer ConsolePrompter::question(const QString &caption, const QString &text, Buttons buttons, Icon icon)
{
    QTextStream(stderr) << text << Qt::endl;
    // Ok gives Ok, OkCancel and YesNoCancel give Cancel, and YesNo and YesNoNoFirst give No.
    return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::OkCancel || buttons == Buttons::YesNoCancel)
        ? Answer::Cancel
        : Answer::No;
}

std::optional<QString> ConsolePrompter::input(const QString &caption, const QString &prompt, const QString &defaultText,
                                              bool password)
{
    QTextStream(stderr) << prompt << Qt::endl;
    return std::nullopt;
}

void ScriptedPrompter::message(const QString &caption, const QString &text, Icon icon)
{
    m_shown.append({Shown::Kind::Message, caption, text, icon});
}

Prompter::Answer ScriptedPrompter::question(const QString &caption, const QString &text, Buttons buttons, Icon icon)
{
    // The prompt is recorded before its answer is taken, so an unscripted question still shows in
    // shown() when the exception is caught.
    m_shown.append({Shown::Kind::Question, caption, text, icon, buttons});
    if (m_answers.isEmpty())
        throw std::logic_error("unscripted question: " + text.toStdString());
    // Answers are used first in, first out, one per question, in the order they were scripted.
    return m_answers.takeFirst();
}

std::optional<QString> ScriptedPrompter::input(const QString &caption, const QString &prompt,
                                               const QString &defaultText, bool password)
{
    // An input is recorded with its prompt as the text and the Ok buttons default. A scripted
    // nullopt stands for a cancelled input.
    m_shown.append({Shown::Kind::Input, caption, prompt, Icon::Question});
    if (m_inputs.isEmpty())
        throw std::logic_error("unscripted input: " + prompt.toStdString());
    return m_inputs.takeFirst();
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const auto &s : m_shown)
        out << s.text;
    return out;
}

} // namespace vek
