#pragma once

#include <QString>

#include <memory>

// An edit-mask picture such as "{(*3{#}) ,*3{#}-}*3{#}-*4{#}" and the test whether a whole text fits it.
//
// Syntax: "#" a digit 0-9, "?" a letter (any script, either case), "@" any character, ";c" the character c
// itself, "*n X" exactly n repetitions of X, "* X" any number (zero or more) of X, "[...]" an optional part,
// "{a,b,...}" one of the alternatives (each may be a sequence). X is one mask character, a ";c" pair or a
// bracketed group. Inside "{}" and "[]" a comma separates alternatives; outside them it stands for itself,
// as does every other character.
//
// Choices made here:
// - The text is tested when the user leaves the field; nothing is filled in while typing, so the field holds
//   exactly what was typed.
// - Literal characters compare case-sensitively: the state mask takes "NJ" but not "nj". A caller that wants
//   lower-case codes accepted upper-cases the text first.
// - Every way through alternatives, optional parts and repetitions counts, not only the greedy one. The mask
//   is compiled into a small automaton that is run over the text so that each (mask place, text position)
//   pair is visited at most once: time is text length x mask size, whatever the mask or the text.
// - A picture with a syntax error, or one that expands to an absurd size, is invalid and fits no text.
class PictureMask
{
public:
    // The empty picture: only the empty text fits.
    PictureMask();
    explicit PictureMask(const QString &picture);

    const QString &picture() const { return m_picture; }
    bool isValid() const { return m_error.isEmpty(); }
    // What is wrong with the picture, with the 1-based character position; empty when valid.
    const QString &errorString() const { return m_error; }

    bool matches(const QString &text) const;

private:
    struct Program;

    QString m_picture;
    QString m_error;
    std::shared_ptr<const Program> m_program;
};
