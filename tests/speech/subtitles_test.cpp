/*
 * Checks how timed words become subtitle text. Word times are sample positions, turned into clock
 * times by the sample rate handed to BuildSubtitles. WordTimeline makes such a list from the
 * engine's reports, filling in words it passed over, and SubtitlePathFor names the file beside the
 * audio.
 */
#include <gtest/gtest.h>

#include "speech/subtitles.h"

namespace {

std::u32string U32(const std::string& ascii) {
    return std::u32string(ascii.begin(), ascii.end());
}

}  // namespace

TEST(Subtitles, SrtHasOneCuePerSentenceLastingUntilTheNext) {
    const std::u32string text = U32("Hello there, world. Second  one!\nThird line");
    // Words at 0.5 s steps (rate 1000 keeps the arithmetic plain).
    const std::vector<TimedWord> words = {{0, 5, 0},     {6, 5, 500},   {13, 5, 1000},
                                          {20, 6, 2500}, {28, 3, 3000}, {33, 5, 4200},
                                          {39, 4, 4700}};
    EXPECT_EQ(BuildSubtitles(SubtitleKind::Srt, text, words, 6000, 1000),
              "1\n00:00:00,000 --> 00:00:02,500\nHello there, world.\n\n"
              "2\n00:00:02,500 --> 00:00:04,200\nSecond one!\n\n"
              "3\n00:00:04,200 --> 00:00:06,000\nThird line\n\n");
}

TEST(Subtitles, LrcGivesEachSentenceALineAndEachWordItsTime) {
    const std::u32string text = U32("One two. Three\n");
    // The last word lies 220 samples past 61 s, 0.998 hundredths, and is still written as
    // 01:01.00: times are cut, not rounded.
    const std::vector<TimedWord> words = {{0, 3, 22050}, {4, 3, 33075}, {9, 5, 22050 * 61 + 220}};
    EXPECT_EQ(BuildSubtitles(SubtitleKind::Lrc, text, words, 22050 * 62, 22050),
              "[00:01.00]<00:01.00>One <00:01.50>two.\n"
              "[01:01.00]<01:01.00>Three\n");
}

TEST(Subtitles, LongTimesAndNoWordsStayWellFormed) {
    const std::u32string text = U32("Late.");
    // 3723456 ms is 1 h, 2 min, 3 s and 456 ms.
    EXPECT_EQ(BuildSubtitles(SubtitleKind::Srt, text, {{0, 4, 3723456}}, 3723999, 1000),
              "1\n01:02:03,456 --> 01:02:03,999\nLate.\n\n");
    EXPECT_EQ(BuildSubtitles(SubtitleKind::Srt, text, {}, 100, 1000), "");
}

TEST(Subtitles, WordTimelineSnapsReportsAndSharesOutFoldedWords) {
    const std::u32string text = U32("I saw the cat.");
    WordTimeline timeline(text);
    timeline.Report(0, 1, 0);
    timeline.Report(2, 3, 1000);
    // The engine says nothing of "the": it gets a share of the time up to "cat".
    timeline.Report(10, 3, 3000);
    timeline.Report(10, 3, 3500);  // repeated: dropped
    const std::vector<TimedWord>& w = timeline.Words();
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[1].start, 2);
    // A reported word keeps its exact sample; just the unreported one is estimated, strictly
    // between its neighbours.
    EXPECT_EQ(w[1].sample, 1000);
    EXPECT_EQ(w[2].start, 6);
    EXPECT_GT(w[2].sample, 1000);
    EXPECT_LT(w[2].sample, 3000);
    EXPECT_EQ(w[3].start, 10);
    EXPECT_EQ(w[3].sample, 3000);
}

TEST(Subtitles, FileSitsBesideTheAudioWithItsOwnExtension) {
    struct Case {
        const char* audio;
        SubtitleKind kind;
        const char* expect;
    } cases[] = {
        {"/m/talk.mp3", SubtitleKind::Srt, "/m/talk.srt"},
        {"/m/talk.v2.opus", SubtitleKind::Lrc, "/m/talk.v2.lrc"},
        {"/m.d/talk", SubtitleKind::Srt, "/m.d/talk.srt"},
        {"/m/.aiff", SubtitleKind::Srt, "/m/.aiff.srt"},
    };
    // The extension is sought in the file name alone, and a leading dot starts none.
    for (const auto& c : cases) EXPECT_EQ(SubtitlePathFor(c.audio, c.kind), c.expect) << c.audio;
}
