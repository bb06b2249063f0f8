// setrand -sprng in a fresh process: the first uniform comes from a
// lagged-Fibonacci generator made with seed 0 on the default lags
// (l = 1279, k = 861). A separate Python transcription of its seeding and
// draw gives 0.014266541752498495, rounded to float 0.0142665417.
// setrand -nr then returns to ran1, still unused, so its first value
// follows: 0.274272025 (the unseeded ran1 start).
setrand -sprng
echo {rand 0 1}
setrand -nr
echo {rand 0 1}
