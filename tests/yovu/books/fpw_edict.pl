# Parser of Debian's edict (EUC-JP, "KANJI [KANA] /gloss/gloss/" lines) for
# the book producer: one entry per line with its kanji and kana forms as
# search words, the glosses one per line. The file's first line, the
# dictionary's own notice, becomes the copyright text. Lines that hold
# JIS X 0212 characters (0x8F) are left out: the book's text is JIS X 0208.
use FreePWING::FPWUtils::FPWParser;

initialize_fpwparser('text' => \$fpwtext, 'heading' => \$fpwheading,
                     'word2' => \$fpwword2, 'copyright' => \$fpwcopyright);
# Every search word, one a line, for the tests that search the book.
open(my $wordlist, '>', 'words.txt') || die "words.txt: $!\n";
my $first = 1;
while (<>) {
    chomp;
    s/\r$//;
    if ($first) {
        $first = 0;
        my $notice = $_;
        $notice =~ s/^[^\/]*\///;
        foreach my $part (split(/\//, $notice)) {
            next if $part eq '';
            $fpwcopyright->add_text($part) && $fpwcopyright->add_newline()
                || die $fpwcopyright->error_message() . "\n";
        }
        next;
    }
    next if /\x8f/;
    next unless /^(\S+)(?: \[([^\]]+)\])? \/(.*)\/$/;
    my ($word, $kana, $glosses) = ($1, $2, $3);
    my $heading = defined($kana) ? "$word [$kana]" : $word;
    $fpwtext->new_entry() || die $fpwtext->error_message() . "\n";
    $fpwheading->new_entry() || die $fpwheading->error_message() . "\n";
    $fpwheading->add_text($heading) || die $fpwheading->error_message() . "\n";
    $fpwtext->add_keyword_start() && $fpwtext->add_text($heading)
        && $fpwtext->add_keyword_end() && $fpwtext->add_newline()
        || die $fpwtext->error_message() . "\n";
    foreach my $gloss (split(/\//, $glosses)) {
        next if $gloss eq '';
        $fpwtext->add_text($gloss) && $fpwtext->add_newline()
            || die $fpwtext->error_message() . "\n";
    }
    my $hp = $fpwheading->entry_position();
    my $tp = $fpwtext->entry_position();
    $fpwword2->add_entry($word, $hp, $tp) || die $fpwword2->error_message() . "\n";
    print $wordlist "$word\n";
    if (defined($kana) && $kana ne $word) {
        $fpwword2->add_entry($kana, $hp, $tp) || die $fpwword2->error_message() . "\n";
        print $wordlist "$kana\n";
    }
}
close($wordlist);
finalize_fpwparser('text' => \$fpwtext, 'heading' => \$fpwheading,
                   'word2' => \$fpwword2, 'copyright' => \$fpwcopyright);
