

  //  korvale script with a marker
echo marked_ok runs $1
