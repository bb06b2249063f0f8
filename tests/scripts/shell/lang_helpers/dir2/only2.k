echo only2 from dir2
