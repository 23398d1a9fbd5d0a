# Parser of the generated test book (this file is kept in UTF-8 and handed
# to the producer in EUC-JP). Its one argument names the subbook (1 or 2).
# Subbook 1 has headings and keywords, references between entries,
# emphasis, super- and subscripts, half-width text, narrow and wide gaiji, a
# copyright notice, and enough generated words for an index of several
# levels; subbook 2 a second small set with a reference into itself.
use FreePWING::FPWUtils::FPWParser;

initialize_fpwparser('text' => \$fpwtext, 'heading' => \$fpwheading,
                     'word2' => \$fpwword2, 'copyright' => \$fpwcopyright);
my $subbook = shift @ARGV;
# Every search word, one a line, for the tests that search the book.
open(my $wordlist, '>', 'words.txt') || die "words.txt: $!\n";

sub check { $_[0] || die "fpw_sample.pl line " . (caller)[2] . ": " . $fpwtext->error_message() . "\n"; }

# One entry: its tag, search words, heading and body (a list of pieces:
# plain strings, or [kind, value] pairs).
sub entry {
    my ($tag, $words, $heading, @body) = @_;
    check($fpwtext->new_entry());
    check($fpwheading->new_entry());
    check($fpwtext->add_entry_tag($tag)) if $tag ne '';
    check($fpwheading->add_text($heading));
    check($fpwtext->add_keyword_start() && $fpwtext->add_text($heading)
          && $fpwtext->add_keyword_end() && $fpwtext->add_newline());
    foreach my $piece (@body) {
        if (!ref($piece)) { check($fpwtext->add_text($piece)); next; }
        my ($kind, $value) = @$piece;
        if ($kind eq 'nl')       { check($fpwtext->add_newline()); }
        elsif ($kind eq 'em')    { check($fpwtext->add_emphasis_start() && $fpwtext->add_text($value) && $fpwtext->add_emphasis_end()); }
        elsif ($kind eq 'sup')   { check($fpwtext->add_superscript_start() && $fpwtext->add_text($value) && $fpwtext->add_superscript_end()); }
        elsif ($kind eq 'sub')   { check($fpwtext->add_subscript_start() && $fpwtext->add_text($value) && $fpwtext->add_subscript_end()); }
        elsif ($kind eq 'ref')   { check($fpwtext->add_reference_start() && $fpwtext->add_text($value->[0]) && $fpwtext->add_reference_end($value->[1])); }
        elsif ($kind eq 'half')  { check($fpwtext->add_half_user_character($value)); }
        elsif ($kind eq 'full')  { check($fpwtext->add_full_user_character($value)); }
        elsif ($kind eq 'indent'){ check($fpwtext->add_indent_level($value)); }
    }
    check($fpwtext->add_newline());
    my $hp = $fpwheading->entry_position();
    my $tp = $fpwtext->entry_position();
    foreach my $w (@$words) {
        $fpwword2->add_entry($w, $hp, $tp) || die $fpwword2->error_message() . "\n";
        print $wordlist "$w\n";
    }
}

if ($subbook == 1) {
    $fpwcopyright->add_text("テスト辞書　著作権表示") && $fpwcopyright->add_newline()
        && $fpwcopyright->add_text("Copyright (C) test") && $fpwcopyright->add_newline()
        || die $fpwcopyright->error_message() . "\n";
    entry('taisaku', ['たいさく', '対策'], 'たいさく【対策】',
          '状況に応じてとる手段や', ['em', '策略'], '。', ['nl'],
          '参照：', ['ref', ['→大作', 'taisaku2']], '。');
    entry('taisaku2', ['たいさく', '大作'], 'たいさく【大作】',
          '大掛かりな作品', ['sup', '注1'], '。', ['nl'], ['ref', ['対策を見よ', 'taisaku']]);
    entry('mizu', ['みず', '水'], 'みず【水】',
          '化学式 H', ['sub', '2'], 'O。', ['nl'], 'water (half-width text 123)', ['nl'],
          '記号', ['full', 'maru'], 'と', ['half', 'clef'], 'を含む。');
    entry('hashi', ['はし', '橋', '箸'], 'はし【橋・箸】',
          ['indent', 2], '一 川に架ける橋。', ['nl'], ['indent', 2], '二 食事の箸', ['full', 'hoshi'], '。');
    entry('abc', ['ABC', 'エービーシー'], 'ABC',
          'The first letters.', ['nl'], 'アルファベット', ['half', 'dot'], '。');
    entry('aka', ['あか', '赤'], 'あか【赤】', '色の一つ。ｶﾀｶﾅ半角。');
    entry('ao', ['あお', '青'], 'あお【青】', '空の色。', ['ref', ['赤', 'aka']], 'と対。');
    # Generated words: two and three kana, enough for several index pages.
    my @kana = ('あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわ' =~ /(..)/g);   # two bytes a character in EUC-JP
    my $n = 0;
    for my $a (@kana) {
        for my $b (@kana) {
            next if ($n++ % 3) != 0;
            my $w = "$a$b" . $kana[$n % scalar(@kana)];
            entry('', [$w], "$w（生成）", "生成された語 $n の本文。", ['nl'], '二行目。');
        }
    }
} else {
    entry('inu', ['いぬ', '犬', 'イヌ'], 'いぬ【犬】', '動物。', ['ref', ['猫', 'neko']], 'も見よ。');
    entry('neko', ['ねこ', '猫', 'ネコ'], 'ねこ【猫】', '動物', ['full', 'maru'], '。');
    entry('tori', ['とり', '鳥'], 'とり【鳥】', '空を飛ぶ。', ['nl'], 'Bird.');
}
close($wordlist);
finalize_fpwparser('text' => \$fpwtext, 'heading' => \$fpwheading,
                   'word2' => \$fpwword2, 'copyright' => \$fpwcopyright);
