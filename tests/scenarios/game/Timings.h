/*
 * Reads the log of a played game once from front to back and, for each posting that starts a timed
 * step, finds the posting that ends it and compares their frames at 60 to the second. Mismatches
 * are reported as non-fatal expectations, so one pass shows them all. What the walk remembers,
 * whether a pin has moved and who was asked last, starts afresh on each call, so the log should
 * hold one game from its beginning. The report returned lets a test check that the steps it cares
 * about came up at all.
 */
#pragma once
// Checks every timed step of a played game against the screen's timings, to the frame: the die
// (3 s on the board, 2 s in the roll-off), 0.5 s per hop, the 30 one-second ticks, the computer's
// answer after 4 s, 3 s or 6 s of feedback, 2.5 s for a star won, and the robbery's 2.5 s or 0.5 s.
#include <gtest/gtest.h>

#include <functional>

#include "GameFixture.h"

// Dice, moves, feedbacks, time-outs and computer answers are counted where their length is
// checked. Questions, robberies and laps are counted even when the log ends before their closing
// posting.
struct TimingReport {
    int dice = 0, moves = 0, questions = 0, timeouts = 0, npcAnswers = 0, feedbacks = 0, robberies = 0, laps = 0;
};

// The number of players only decides how strictly moves are checked: above two, the length must be
// exact.
inline TimingReport checkTimings(const std::vector<Posted>& log, const std::function<bool(const std::string&)>& isNpc,
                                 size_t players) {
    TimingReport r;
    // Finds the first such event after the given index, or null. It matches by event alone,
    // whichever player is named, so steps of one kind must not overlap.
    auto next = [&](size_t from, Common::Event e) -> const Posted* {
        for (size_t j = from + 1; j < log.size(); ++j)
            if (log[j].event == e) return &log[j];
        return nullptr;
    };
    bool started = false;
    std::string answering;
    bool answeringNpc = false;
    for (size_t i = 0; i < log.size(); ++i) {
        const Posted& p = log[i];
        switch (p.event) {
        case Common::EVENT_PIN_MOVED: {
            started = true;
            const Posted* done = next(i, Common::EVENT_MOVE_DONE);
            if (!done) break;
            // With two players a move may last longer than its hops, but only by whole half
            // seconds: four squares pass at 120 or 150 frames and fail at 135.
            const uint64_t took = done->frame - p.frame;
            // A move of no square ends at the next frame, as every sequence of instant steps does.
            if (p.count == 0) EXPECT_LE(took, 1u) << "move of no square at frame " << p.frame;
            else if (players > 2) EXPECT_EQ(took, 30u * p.count) << "move of " << p.count << " at frame " << p.frame;
            else EXPECT_TRUE(took >= 30u * p.count && took % 30 == 0) << "move at frame " << p.frame;
            ++r.moves;
            break;
        }
        case Common::EVENT_DICE_ROLLED: {
            const Posted* shown = next(i, Common::EVENT_DICE_SHOWN);
            if (!shown) break;
            // The roll-off's dice only roll; the board's also rest and fade.
            const bool rollOff = !started && p.count == 0;
            // A roll before the first move is still held to 180 frames if its count is not 0.
            EXPECT_EQ(shown->frame - p.frame, rollOff ? 120u : 180u) << "die at frame " << p.frame;
            ++r.dice;
            break;
        }
        case Common::EVENT_QUESTION_SHOWN: {
            ++r.questions;
            answering = p.name;
            answeringNpc = isNpc(p.name);
            // The first tick is measured from the question and each later one from the tick
            // before: a question at frame 1000 expects 1060, then 1120.
            uint64_t tick = p.frame;
            for (size_t j = i + 1; j < log.size(); ++j) {
                const Common::Event e = log[j].event;
                if (e == Common::EVENT_TIMER_TICK) {
                    EXPECT_EQ(log[j].frame - tick, 60u) << "tick after the question at frame " << p.frame;
                    tick = log[j].frame;
                }
                if (e == Common::EVENT_ANSWER_GIVEN && answeringNpc) {
                    EXPECT_EQ(log[j].frame - p.frame, 240u) << "computer's answer";
                    ++r.npcAnswers;
                }
                if (e == Common::EVENT_ANSWER_TIMEOUT) {
                    EXPECT_EQ(log[j].frame - p.frame, 1800u) << "time-out";
                    ++r.timeouts;
                }
                // Stopping here keeps the next question's ticks from being measured against this
                // one. The outer loop still reaches the answer or time-out and checks its
                // feedback.
                if (e == Common::EVENT_ANSWER_GIVEN || e == Common::EVENT_ANSWER_TIMEOUT ||
                    e == Common::EVENT_CLOSE_QUIZ)
                    break;
            }
            break;
        }
        case Common::EVENT_ANSWER_RIGHT:
        case Common::EVENT_ANSWER_WRONG:
        case Common::EVENT_ANSWER_TIMEOUT: {
            const Posted* done = next(i, Common::EVENT_FEEDBACK_DONE);
            if (!done) break;
            // Only a human's right answer gets the short 180 frames; a wrong answer, a time-out or
            // anything from the computer takes 360. Who answered comes from the last question
            // seen.
            const bool shortOne = p.event == Common::EVENT_ANSWER_RIGHT && !answeringNpc;
            EXPECT_EQ(done->frame - p.frame, shortOne ? 180u : 360u)
                << Common::eventName(p.event) << " at frame " << p.frame << " for " << answering;
            ++r.feedbacks;
            break;
        }
        case Common::EVENT_PRIZE_WON:
            // A computer's star is not timed here.
            if (!isNpc(p.name)) {
                const Posted* done = next(i, Common::EVENT_FEEDBACK_DONE);
                if (done) {
                EXPECT_EQ(done->frame - p.frame, 150u) << "star won at frame " << p.frame;
            }
            }
            break;
        case Common::EVENT_PRIZE_ROBBED: {
            const Posted* shown = next(i, Common::EVENT_ROBBERY_SHOWN);
            if (shown) {
                // The posting's hasTo picks the length: 150 frames when set, 30 when not.
                EXPECT_EQ(shown->frame - p.frame, p.hasTo ? 150u : 30u) << "robbery at frame " << p.frame;
            }
            ++r.robberies;
            break;
        }
        case Common::EVENT_CHOOSE_ROBBERY:
            // Only the computer's choice has a fixed length, 2 s here and 0.2 s for the lap star
            // below; a human may take any time.
            if (isNpc(p.name)) {
                const Posted* chosen = next(i, Common::EVENT_ROBBERY_CHOSEN);
                if (chosen) {
                EXPECT_EQ(chosen->frame - p.frame, 120u) << "computer's robbery";
            }
            }
            break;
        case Common::EVENT_CHOOSE_LAP_PRIZE:
            if (isNpc(p.name)) {
                const Posted* chosen = next(i, Common::EVENT_LAP_PRIZE_CHOSEN);
                if (chosen) {
                EXPECT_EQ(chosen->frame - p.frame, 12u) << "computer's lap star";
            }
            }
            break;
        case Common::EVENT_LAP_PRIZE_WON: {
            const Posted* shown = next(i, Common::EVENT_LAP_PRIZE_SHOWN);
            if (shown) {
                EXPECT_EQ(shown->frame - p.frame, 150u) << "lap star at frame " << p.frame;
            }
            ++r.laps;
            break;
        }
        default: break;
        }
    }
    return r;
}
